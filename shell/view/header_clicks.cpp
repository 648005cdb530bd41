#include "shell/view/header_clicks.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/edit/arr_clip.h"
#include "engine/edit/track_state.h"
#include "engine/mixing/track_mix.h"
#include "engine/project/projects.h"
#include "engine/storage/samples.h"
#include "engine/storage/progress.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/app.h"
#include "io/mixer/switch_groups.h"
#include "shell/objecteditor/track_properties.h"
#include "shell/services/option_table.h"
#include "shell/services/project_view.h"
#include "shell/view/header_buttons.h"
#include "shell/view/header_sliders.h"
#include "shell/view/view_state_slots.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/drag_scroll.h"
#include "shell/view/track_header_values.h"
#include "shell/view/track_headers.h"
#include "shell/view/track_switches.h"
#include "shell/view/value_editor.h"
#include "shell/view/vel4_view.h"
#include "shell/view/lane_buttons.h"
#include "shell/view/time_fields.h"
#include "shell/view/popup_builders.h"
#include "shell/view/corner_buttons.h"

namespace rx {
namespace {

constexpr int kOptionOldShiftClick = 63;
constexpr uint32_t kMkShift = 0x4;
// TrackHeaderSwitchAt's switches.
constexpr int kSwitchMute = 0, kSwitchSolo = 1, kSwitchRecord = 2;

int HeaderLeft(ProjektInfo* project) {
  const CVel4View* view = GetProjectView(project);
  return view != nullptr && view->m_hWnd != nullptr ? view->Layout().client.left : 0;
}

// The header's lane-size button under (x, y): pressed, and the window
// repainted with the new shares.
bool ClickLaneSizeButton(ProjektInfo* project, int32_t x, int32_t y) {
  int track = -1;
  if (TrackHeaderSwitchAt(project, HeaderLeft(project), x, y, &track) != kHeaderLaneSize) return false;
  if (ToggleTrackLaneSize(project, track)) {
    const CVel4View* view = GetProjectView(project);
    if (view != nullptr && view->m_hWnd != nullptr) ::InvalidateRect(view->m_hWnd, nullptr, FALSE);
  }
  return true;
}

bool IsOn(const SampleInfo* t, uint32_t bit) { return (t->si_MixFlags & bit) != 0; }

// The other members of the track's group of switch `controlId` take `on`;
// a member inverted where the track is not (or the other way) takes the
// opposite. Nothing for a track outside the switch's groups.
template <class Set>
void SwitchGroupMembers(ProjektInfo* project, int index, int controlId, bool on, Set set) {
  bool inverted = false;
  const int group = GetSwitchGroup(project, GetTrackByIndex(project, index), controlId, false, &inverted);
  if (group == 0) return;
  for (int i = 0; i < project->pi_Mode; ++i) {
    bool memberInverted = false;
    if (i == index || GetSwitchGroup(project, GetTrackByIndex(project, i), controlId, false, &memberInverted) != group) {
      continue;
    }
    set(i, on != (memberInverted != inverted));
  }
}

// After a switch: the indicators, the headers and the undo step.
void Switched(ProjektInfo* project, bool undo) {
  SyncTrackSwitchStates(project, 0);
  if (undo) (void)CreateUndoProjekt(project, kUndoTextSwitchControl, 0, 1, 0);
}

// The patterns the indicators switched off, per project (by serial) and
// switch: the tracks that had it, which keep it wherever they have moved
// to since. A freed track leaves them, so that a track made later at its
// address is not one of them.
std::mutex g_memoriesLock;  // a track may be freed on another thread
std::map<std::pair<uint64_t, uint32_t>, std::set<const SampleInfo*>>& MemoryMap() {
  static std::map<std::pair<uint64_t, uint32_t>, std::set<const SampleInfo*>> m;
  return m;
}
void ForgetFreedTrack(const SampleInfo* t) {
  std::lock_guard<std::mutex> hold(g_memoriesLock);
  for (auto& [key, set] : MemoryMap()) set.erase(t);
}
// Under g_memoriesLock.
std::map<std::pair<uint64_t, uint32_t>, std::set<const SampleInfo*>>& Memories() {
  static const bool listening = (AddSampleFreedListener(ForgetFreedTrack), true);
  (void)listening;
  return MemoryMap();
}

// All tracks' switch `bit` off, keeping the pattern (unless `forget`), or
// the kept pattern back while none has it. 1 when any track changed.
int SwitchAll(ProjektInfo* project, uint32_t bit, bool forget) {
  std::set<const SampleInfo*> now;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    if (IsOn(t, bit)) now.insert(t);
  }
  std::lock_guard<std::mutex> hold(g_memoriesLock);
  auto& memory = Memories()[{project->pi_Serial, bit}];
  if (!now.empty()) {
    if (!forget) memory = now;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
      t->si_MixFlags &= ~bit;
    }
  } else {
    bool any = false;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
      if (memory.count(t) == 0) continue;
      t->si_MixFlags |= bit;
      any = true;
    }
    if (!any) return 0;
  }
  ++project->pi_ChangeCount;
  return 1;
}

constexpr uint32_t kLinkBit = 0x8000;
constexpr uint32_t kVolumeEnvelopeBit = 0x4000, kPanEnvelopeBit = 0x40000;
constexpr uint32_t kRecordBits = 0x100 | 0x10000000;

void SwitchUndo(ProjektInfo* project) { (void)CreateUndoProjekt(project, kUndoTextSwitchControl, 0, 1, 0); }

// A slider press: the value stepped (an undo step when it changed) or a
// drag begun. 0 when the slider was not hit.
int PressSlider(ProjektInfo* project, SampleInfo* t, ViewButton* slider, int32_t x, int32_t y) {
  const int32_t volume = t->si_MixSettings.volume, pan = t->si_MixSettings.pan;
  const SampleInfo* partner = GetLinkedTrack(t);
  const int32_t partnerVolume = partner != nullptr ? partner->si_MixSettings.volume : 0;
  const int zone = SliderMouseDown(project, t, slider, x, y);
  if ((zone == 1 || zone == 2) &&
      (t->si_MixSettings.volume != volume || t->si_MixSettings.pan != pan ||
       (partner != nullptr && partner->si_MixSettings.volume != partnerVolume))) {
    SwitchUndo(project);
  }
  return zone;
}

// The stereo link of a pair: the track's link bit flips; a partner takes
// the link, both curve switches, record, lock and mute of the track, so
// both halves show the same states.
void ToggleStereoLink(ProjektInfo* project, SampleInfo* t) {
  t->si_Flags ^= kLinkBit;
  if (SampleInfo* partner = GetLinkedTrack(t)) {
    partner->si_Flags = (partner->si_Flags & ~kLinkBit) | (t->si_Flags & kLinkBit);
    constexpr uint32_t mixBits = kTrackMute | kVolumeEnvelopeBit | kPanEnvelopeBit | kRecordBits | kTrackStateLocked;
    partner->si_MixFlags = (partner->si_MixFlags & ~mixBits) | (t->si_MixFlags & mixBits);
    SyncTrackSwitchStates(project, 0);
  }
  ++project->pi_ChangeCount;
  (void)RefreshProjectWindow(project, 0);
  SwitchUndo(project);
}


// The header controls of the tracks shown in pane 0 other than mute, solo,
// record and lane size (those have their own tests below): 1 when one took
// the press.
int ClickHeaderButtons(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags) {
  MouseDragState& s = GetMouseDragState();
  int index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++index) {
    if (t->si_Views[0].vm_Height <= 1) continue;
    ViewButton* b = GetTrackHeaderButtons(project, t);
    if (PressSlider(project, t, &b[kHbVolumeSlider], x, y) != 0) {
      s.md_HeaderHit = 1;
      return 1;
    }
    if (HitViewButton(&b[kHbVolumeField], x, y)) {
      s.md_HeaderHit = 2;
      BeginSliderDrag(project, t, kHbVolumeField, x, y);
      return 1;
    }
    if (PressSlider(project, t, &b[kHbPanSlider], x, y) != 0) {
      s.md_HeaderHit = 3;
      return 1;
    }
    if (HitViewButton(&b[kHbPanField], x, y)) {
      s.md_HeaderHit = 4;
      BeginSliderDrag(project, t, kHbPanField, x, y);
      return 1;
    }
    if (IsSecondOfLinkedPair(t)) continue;
    if (HitViewButton(&b[kHbLock], x, y)) {
      (void)SwitchTrackLock(project, index, (keyFlags & kMkShift) != 0 ? LockScope::kAllTracks : LockScope::kThisTrack,
                            true);
      return 1;
    }
    if (IsStereoPairTrack(t) && HitViewButton(&b[kHbStereoLink], x, y)) {
      ToggleStereoLink(project, t);
      return 1;
    }
    if (HitViewButton(&b[kHbVolumeEnvelope], x, y)) {
      (void)SetTrackEnvelopeVisible(project, index, -1, 1);
      return 1;
    }
    if (TrackChannels(t) == 2 && HitViewButton(&b[kHbPanEnvelope], x, y)) {
      (void)TogglePanEnvelope(project, index);
      return 1;
    }
    if (HitViewButton(&b[kHbTrackInfo], x, y)) {
      (void)SelectCurrentTrack(project, index, 0, 0);
      // Shift: the track dialog; a plain press starts moving the track.
      if ((keyFlags & kMkShift) != 0) {
        (void)ShowTrackInfoDialog(project, index);
      } else {
        SetTrackDragSource(project, index);
      }
      (void)RefreshProjectWindow(project, 0);
      return 1;
    }
  }
  return 0;
}

// A double click on a slider: stepped in the side zones, the default on
// the knob; an undo step when the value changed.
int DoubleClickSlider(ProjektInfo* project, SampleInfo* t, ViewButton* slider, int32_t x, int32_t y) {
  const int32_t volume = t->si_MixSettings.volume, pan = t->si_MixSettings.pan;
  const int zone = SliderDoubleClick(project, t, slider, x, y);
  if (zone != 0 && (t->si_MixSettings.volume != volume || t->si_MixSettings.pan != pan)) SwitchUndo(project);
  return zone;
}

// The sliders' double clicks, and the buttons whose double click is no
// more than its first press (it must not switch them back).
int DoubleClickHeaderButtons(ProjektInfo* project, int32_t x, int32_t y) {
  int index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++index) {
    ViewButton* b = GetTrackHeaderButtons(project, t);
    if (DoubleClickSlider(project, t, &b[kHbVolumeSlider], x, y) != 0) return 1;
    if (DoubleClickSlider(project, t, &b[kHbPanSlider], x, y) != 0) return 1;
    // The value fields and the title open the in-place editor.
    const std::pair<int, int> editors[] = {{kHbVolumeField, kValueEditVolume}, {kHbPanField, kValueEditPan},
                                           {kHbTrackInfo, kValueEditName}};
    for (const auto& [button, kind] : editors) {
      if (!HitViewButton(&b[button], x, y)) continue;
      (void)OpenTrackValueEditor(project, index, kind);
      return 1;
    }
    if (!IsSecondOfLinkedPair(t) && HitViewButton(&b[kHbInputSwitch], x, y)) {
      (void)SetTrackInputSwitch(project, index, -1, 1);
      return 1;
    }
    for (int i : {kHbLock, kHbVolumeEnvelope, kHbStereoLink, kHbPanEnvelope, kHbTrackType, kHbRecordDevice, kHbOutput}) {
      if (HitViewButton(&b[i], x, y)) return 1;
    }
  }
  return 0;
}

UINT PopupButtonFlags() { return ::GetKeyState(VK_LBUTTON) < 0 ? TPM_LEFTBUTTON : TPM_RIGHTBUTTON; }

// The header button `which` of a track shown in pane 0 under the point:
// the track's index, -1 none.
int HeaderButtonTrackAt(ProjektInfo* project, int which, int32_t x, int32_t y) {
  if (!HasTrackHeaders(project)) return -1;
  int index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++index) {
    if (t->si_Views[0].vm_Height <= 1) continue;
    if (HitViewButton(&GetTrackHeaderButtons(project, t)[which], x, y)) return index;
  }
  return -1;
}

// The input switch, track type and record device buttons: 1 when one took
// the press.
int ClickHeaderDeviceButtons(ProjektInfo* project, int32_t x, int32_t y, bool exclusive) {
  if (const int track = HeaderButtonTrackAt(project, kHbInputSwitch, x, y); track >= 0) {
    (void)SetTrackInputSwitch(project, track, exclusive ? 1 : 0, -1);
    return 1;
  }
  if (const int track = HeaderButtonTrackAt(project, kHbTrackType, x, y); track >= 0) {
    (void)SelectCurrentTrack(project, track, 0, 0);
    (void)ShowTrackTypePopup(project, PopupButtonFlags(), GetProjectView(project));
    return 1;
  }
  if (const int track = HeaderButtonTrackAt(project, kHbRecordDevice, x, y); track >= 0) {
    (void)SelectCurrentTrack(project, track, 0, 0);
    (void)ShowRecordPopup(project, track, PopupButtonFlags() | TPM_CENTERALIGN, POINT{x, y}, GetProjectView(project), 0);
    return 1;
  }
  // The output: the devices and the buses after the track (a negative
  // context), the track's choice checked.
  if (const int track = HeaderButtonTrackAt(project, kHbOutput, x, y); track >= 0) {
    (void)SelectCurrentTrack(project, track, 0, 0);
    (void)ShowOutputPopup(project, PopupButtonFlags() | TPM_CENTERALIGN, POINT{x, y}, GetProjectView(project), track, -1, 0,
                          kTrackOutputMenu);
    return 1;
  }
  return 0;
}

}  // namespace

int HeaderRecordButtonAt(ProjektInfo* project, int32_t x, int32_t y, int* track) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return -1;
  int index = -1;
  int which = -1;
  // The record switch keeps its right double click (the input device
  // moves on); its press opens nothing.
  if ((index = HeaderButtonTrackAt(project, kHbRecordDevice, x, y)) >= 0) {
    which = kHbRecordDevice;
  } else if ((index = HeaderButtonTrackAt(project, kHbInputSwitch, x, y)) >= 0) {
    which = kHbInputSwitch;
  }
  if (which >= 0 && track != nullptr) *track = index;
  return which;
}

bool OpenHeaderRecordPopup(ProjektInfo* project, int32_t x, int32_t y) {
  int track = -1;
  const int which = HeaderRecordButtonAt(project, x, y, &track);
  if (which < 0) return false;
  (void)SelectCurrentTrack(project, track, 0, 0);
  (void)ShowRecordPopup(project, track, PopupButtonFlags(), POINT{x, y}, GetProjectView(project),
                        which == kHbInputSwitch ? kRecordPopupInputItems : 0);
  return true;
}

int TrackHeaderAt(ProjektInfo* project, int32_t x, int32_t y, int* border) {
  if (border != nullptr) *border = -1;
  if (!HasTrackHeaders(project)) return -1;
  const int left = HeaderLeft(project);
  int index = 0, found = -1;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++index) {
    const ViewMapping& m = t->si_Views[0];
    if (m.vm_Height <= 1 || x < left || x >= m.vm_X0) continue;
    const int top = m.vm_Y0, bottom = m.vm_Y0 + m.vm_Height;
    if (found < 0 && y >= top && y < bottom) found = index;
    // Three rows either side of a header's edge grab the border there,
    // also in the gap between two lanes.
    if (border != nullptr && std::abs(y - top) <= 3) *border = index;
    else if (border != nullptr && std::abs(y - bottom) <= 3) *border = index + 1;
  }
  return found;
}

bool OpenTrackTypePopupAt(ProjektInfo* project, int32_t x, int32_t y) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return false;
  const int track = TrackHeaderAt(project, x, y);
  if (track < 0) return false;
  // Any switch or control of the header keeps its own right button.
  int ignored = -1;
  if (TrackHeaderSwitchAt(project, HeaderLeft(project), x, y, &ignored) >= 0) return false;
  const ViewButton* b = GetTrackHeaderButtons(project, GetTrackByIndex(project, track));
  for (int i = 0; b != nullptr && i < kHeaderButtonCount; ++i) {
    if (i != kHbTrackInfo && HitViewButton(&b[i], x, y)) return false;
  }
  (void)SelectCurrentTrack(project, track, 0, 0);
  (void)ShowTrackTypePopup(project, PopupButtonFlags(), GetProjectView(project));
  return true;
}

bool IsExclusiveClick(uint32_t keyFlags) {
  if ((keyFlags & kMkShift) == 0) return false;
  return GetOptionValue(kOptionOldShiftClick) != 0 || IsAltKeyDown();
}

int HeaderSwitchAt(ProjektInfo* project, int32_t x, int32_t y, int* track, int* pane) {
  if (project == nullptr) return -1;
  int index = -1;
  const int which = TrackHeaderSwitchAt(project, HeaderLeft(project), x, y, &index);
  if (which != kSwitchMute && which != kSwitchSolo) return -1;
  if (track != nullptr) *track = index;
  if (pane != nullptr) *pane = 0;
  return which == kSwitchMute ? 1 : 2;
}

int HeaderPopupButtonAt(ProjektInfo* project, int32_t x, int32_t y, int* track, int* pane) {
  if (project == nullptr) return -1;
  int index = -1;
  if (TrackHeaderSwitchAt(project, HeaderLeft(project), x, y, &index) != kSwitchRecord) return -1;
  if (track != nullptr) *track = index;
  if (pane != nullptr) *pane = 0;
  return 0;
}

int SwitchTrackLock(ProjektInfo* project, int index, LockScope scope, bool undo) {
  int on = -1;
  if (scope == LockScope::kOtherTracks) {
    const SampleInfo* t = project != nullptr && project->pi_Kind == kProjektVirtual && index < project->pi_Mode
                              ? GetTrackByIndex(project, index)
                              : nullptr;
    if (t == nullptr) return -1;
    // The pair's halves lock together: the partner is part of this track,
    // and setting it would lock this one too.
    const SampleInfo* partner = GetLinkedTrack(t);
    std::vector<int> others;
    for (int i = 0; i < project->pi_Mode; ++i) {
      const SampleInfo* s = GetTrackByIndex(project, i);
      if (s != nullptr && s != t && s != partner) others.push_back(i);
    }
    if (others.empty()) return -1;
    on = (GetTrackByIndex(project, others.front())->si_MixFlags & kTrackStateLocked) != 0 ? 0 : 1;
    for (int i : others) (void)SetTrackLock(project, i, on);
  } else {
    on = SetTrackLock(project, index, -1);
    if (on < 0) return -1;
    if (scope == LockScope::kAllTracks) {
      for (int i = 0; i < project->pi_Mode; ++i) (void)SetTrackLock(project, i, on);
    }
  }
  (void)RefreshProjectWindow(project, 0);
  if (undo) SwitchUndo(project);
  return on;
}

int SwitchTrackMute(ProjektInfo* project, int index, bool exclusive, int state, bool undo) {
  if (project != nullptr && project->pi_Kind == kProjektVirtual && (index == kAllTracks || index == kAllTracksForget)) {
    const int changed = SwitchAll(project, kTrackMute, index == kAllTracksForget);
    if (changed != 0) Switched(project, undo);
    return changed;
  }
  SampleInfo* t = project != nullptr && project->pi_Kind == kProjektVirtual ? GetTrackByIndex(project, index) : nullptr;
  if (t == nullptr || index >= project->pi_Mode) return -1;
  // -2: off, and the second input switch of every track switched with it.
  const bool secondInputOff = state == kMuteOffAndSecondInput;
  const int on = secondInputOff ? 0 : state < 0 ? (IsOn(t, kTrackMute) ? 0 : 1) : (state != 0 ? 1 : 0);
  auto mute = [&](int i, int value) {
    const int done = SetTrackMute(project, i, value);
    if (!secondInputOff || done < 0) return done;
    for (SampleInfo* s : {GetTrackByIndex(project, i), GetLinkedTrack(GetTrackByIndex(project, i))}) {
      if (s != nullptr) s->si_TrackFlags &= ~kTrackSecondInputSwitch;
    }
    return done;
  };
  if (exclusive) {
    SampleInfo* partner = GetLinkedTrack(t);
    for (int i = 0; i < project->pi_Mode; ++i) {
      SampleInfo* s = GetTrackByIndex(project, i);
      if (s != nullptr && s != t && s != partner && IsOn(s, kTrackMute)) (void)mute(i, 0);
    }
  } else {
    SwitchGroupMembers(project, index, kSwitchGroupMute, on != 0, [&](int i, bool value) { (void)mute(i, value ? 1 : 0); });
  }
  const int result = mute(index, on);
  Switched(project, undo);
  return result;
}

int SwitchTrackSolo(ProjektInfo* project, int index, bool exclusive, int state, bool undo) {
  if (project != nullptr && project->pi_Kind == kProjektVirtual && index == kAllTracks) {
    const int changed = state < 0 ? SwitchAll(project, kTrackSolo, false) : 0;
    if (changed != 0) Switched(project, undo);
    return changed;
  }
  if (project == nullptr || project->pi_Kind != kProjektVirtual || index < 0 || index >= project->pi_Mode) return -1;
  SampleInfo* t = GetTrackByIndex(project, index);
  if (t == nullptr) return -1;
  if (!exclusive) {
    const bool on = state < 0 ? !IsOn(t, kTrackSolo) : state != 0;
    SwitchGroupMembers(project, index, kSwitchGroupSolo, on,
                       [&](int i, bool value) { (void)SetTrackSolo(project, i, false, value ? 1 : 0); });
  }
  const int result = SetTrackSolo(project, index, exclusive, state);
  if (result < 0) return -1;
  Switched(project, undo);
  return result;
}

void PostToMainFrame(UINT message, WPARAM wParam, LPARAM lParam) {
  CWinApp* app = AfxGetApp();
  if (app != nullptr && app->m_pMainWnd != nullptr && app->m_pMainWnd->GetSafeHwnd() != nullptr) {
    ::PostMessage(app->m_pMainWnd->GetSafeHwnd(), message, wParam, lParam);
  }
}

int ClickViewControls(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags) {
  if (project == nullptr) return 0;
  // The channel buttons ask the main frame, so that the menu's command
  // (its enabling rule and redraw) does the switching.
  if (const UINT channel = ChannelButtonCommandAt(project, x, y); channel != 0) {
    PostToMainFrame(WM_COMMAND, channel, 0);
    return 1;
  }
  if (ClickWindowButtons(project, x, y, keyFlags) != 0) return 1;
  // The pane buttons lie apart from the headers; so they are asked first.
  if (ClickPaneButtons(project, x, y) != 0) return 1;
  if (project->pi_Kind != kProjektVirtual) return 0;
  const bool exclusive = IsExclusiveClick(keyFlags);
  int track = -1;
  if (HasTrackHeaders(project) && ClickHeaderButtons(project, x, y, keyFlags) != 0) return 1;
  if (ClickLaneSizeButton(project, x, y)) return 1;
  switch (HeaderSwitchAt(project, x, y, &track, nullptr)) {
    case 1: {
      // An exclusive click on a muted track only unmutes it.
      const bool muted = IsOn(GetTrackByIndex(project, track), kTrackMute);
      (void)SwitchTrackMute(project, track, exclusive && !muted, -1, true);
      return 1;
    }
    case 2:
      (void)SwitchTrackSolo(project, track, exclusive, -1, true);
      return 1;
    default:
      break;
  }
  if (HeaderPopupButtonAt(project, x, y, &track, nullptr) == 0) {
    ToggleRecordArm(project, track, exclusive ? 1 : 0, -1);
    UpdateMuteSoloIndicators(project);
    return 1;
  }
  if (ClickHeaderDeviceButtons(project, x, y, exclusive) != 0) return 1;
  ViewButtonGroups* g = GetViewButtons(project);
  if (g != nullptr && HitViewButton(&g->busHiding, x, y)) {
    SetBusHiding(project, !IsBusHidingOn(project));
    return 1;
  }
  return 0;
}

int DoubleClickViewControls(ProjektInfo* project, int32_t x, int32_t y) {
  if (project == nullptr) return 0;
  // A quick second press of a channel button switches again.
  if (ChannelButtonCommandAt(project, x, y) != 0) return ClickViewControls(project, x, y, 0);
  // The press before it ran the button's command; once is enough.
  if (IsOnWindowCommandButton(project, x, y)) return 1;
  // A quick second press on a scroll arrow steps again.
  if (ClickPaneButtons(project, x, y) != 0) return 1;
  if (project->pi_Kind != kProjektVirtual) return DoubleClickTimeField(project, x, y);
  if (HasTrackHeaders(project) && DoubleClickHeaderButtons(project, x, y) != 0) return 1;
  // A quick second press of the lane-size button is a press of its own.
  if (ClickLaneSizeButton(project, x, y)) return 1;
  int track = -1;
  const int kind = HeaderSwitchAt(project, x, y, &track, nullptr);
  // The press before the double click switched the track; the double click
  // keeps that state and makes it exclusive.
  if (kind == 1) {
    const bool muted = IsOn(GetTrackByIndex(project, track), kTrackMute);
    (void)SwitchTrackMute(project, track, muted, muted ? 1 : 0, true);
    return 1;
  }
  if (kind == 2) {
    const bool solo = IsOn(GetTrackByIndex(project, track), kTrackSolo);
    (void)SwitchTrackSolo(project, track, true, solo ? 1 : 0, true);
    return 1;
  }
  if (HeaderPopupButtonAt(project, x, y, &track, nullptr) == 0) {
    ToggleRecordArm(project, track, -1, -1);
    return 1;
  }
  return DoubleClickTimeField(project, x, y);
}

}  // namespace rx
