#include "shell/document/device_commands.h"

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/edit_notify.h"
#include "effects/compute/playback_visualisation.h"
#include "engine/mixing/master_outputs.h"
#include "engine/mixing/output_routing.h"
#include "engine/mixing/track_mix.h"
#include "engine/output/play_range.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/track_meters.h"
#include "engine/playback/transport.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_transport.h"
#include "engine/recording/record_units.h"
#include "engine/services/project_engine.h"
#include "platform/audio/wave.h"
#include "platform/ui/menu/cmdui.h"
#include "shell/services/project_view.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/output_popup_choice.h"
#include "shell/view/track_devices.h"
#include "shell/view/vel4_view.h"

namespace rx {

namespace {

// Track flags of a track armed for recording (either arming bit).
constexpr uint32_t kArmedForRecording = 0x10000100;

bool IsVirtual(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }
bool IsWaveEdit(const ProjektInfo* p) { return IsVirtual(p) && (p->pi_Flags & kPiWaveView) != 0; }

SampleInfo* CurrentTrack(ProjektInfo* p) { return IsVirtual(p) ? GetTrackByIndex(p, GetCurrentTrack(p)) : nullptr; }

bool Playing() { return Playback().playing.load() != 0; }

// While playing only a device that a unit has open can be chosen: a closed
// one would stay silent until the next play.
bool OutputDeviceChoosable(int device) {
  if (device < 0 || device >= audio::WaveOutDeviceCount()) return false;
  return !Playing() || IsOutputPlaying(device) != 0;
}

// The device the current choice shows checked.
int CheckedOutputDevice(ProjektInfo* p) {
  // A wave project, and an arrangement in the default-device mode, show
  // the program's default device.
  if (!IsVirtual(p) || p->pi_ModeWord == kProjectModeDefaultDevice) return GetTransportSettings().outputDevice;
  const SampleInfo* t = CurrentTrack(p);
  return t != nullptr ? GetTrackOutputPair(t) : -1;
}

void ShowRoutingChanged(ProjektInfo* p) {
  PublishOutputRouting(p);
  // The headers show the device or bus on their output buttons.
  (void)RefreshProjectWindow(p, 5);
}

// Runs `change` on the current track and, for the half of a linked pair,
// on its partner, in one undo step.
template <typename Change>
int ChangeTrackRouting(ProjektInfo* p, Change change) {
  SampleInfo* t = CurrentTrack(p);
  if (t == nullptr) return 0;
  ArrangementEditStep step;
  if (!step.Begin(p)) return 0;
  const bool pair = TrackSide(t) >= 0;
  change(t, pair);
  if (SampleInfo* partner = pair ? GetLinkedTrack(t) : nullptr) change(partner, pair);
  ++p->pi_ChangeCount;
  (void)step.Commit(kTrackRoutingStep, kTrackRoutingMergeKey);
  return 1;
}

// The output popup built for the analyser lists the arrangement's tracks
// as the sources it can follow.
bool IsVisualisationSource(const ProjektInfo* p, int index) { return IsVirtual(p) && index >= 0 && index < p->pi_Mode; }

// The stereo master plays where single-device play opens its unit: on the
// program's play device, whatever device the tracks' headers name.
int MasterOutputDevice(ProjektInfo*) { return MasterOutputDeviceIndex(); }

int ChooseOutputDevice(ProjektInfo* p, int device) {
  if (GetPopupVisualisationMode() != -1) {
    if (!IsVisualisationSource(p, device)) return 0;
    SetVisualisationSource(device);
    return 1;
  }
  if (const int master = GetPopupMasterOutput(); master >= 0) {
    if (!IsVirtual(p) || !OutputDeviceChoosable(device)) return 0;
    return SetMasterOutputDevice(device, p, master);
  }
  if (!IsVirtual(p) || IsWaveEdit(p) || !OutputDeviceChoosable(device)) return 0;
  const int done = ChangeTrackRouting(p, [device](SampleInfo* t, bool) {
    t->si_OutputNumber = device;
    // The output word holds the device or the bus target, never both: a
    // track put on a device no longer feeds its bus (a half of a linked
    // pair too, else its device would be read as a bus track's index).
    t->si_TrackFlags &= ~kBusToSubmix;
  });
  if (done == 0) return 0;
  // The program plays through one device: the other tracks follow.
  (void)CheckOutputDeviceLimit(p);
  ShowRoutingChanged(p);
  return 1;
}

}  // namespace

void ReopenMonitoredInputs(ProjektInfo* p, int trackIndex) {
  // An armed track's open input is the old one until it is opened again.
  // Reopening opens the inputs of every armed track, so the automatic
  // monitoring has nothing left to open, and a second opening would break
  // the monitored sound once more.
  const SampleInfo* t = GetTrackByIndex(p, trackIndex);
  const bool inputsOpen = t != nullptr && (t->si_MixFlags & kTrackRecordArmed) != 0 &&
                          RecordState().MonitorDevicesOpen.load() != 0;
  if (inputsOpen) (void)ReopenTrackRecordInput(p, trackIndex);
  else (void)UpdateInputMonitoring(p);
}

namespace {

int ChooseInputDevice(ProjektInfo* p, int device) {
  if (!IsVirtual(p) || device < 0 || device >= audio::WaveInDeviceCount()) return 0;
  SampleInfo* t = CurrentTrack(p);
  // A track being recorded keeps its input until the recording ends.
  if (t == nullptr || ((t->si_MixFlags & kArmedForRecording) != 0 && IsRecordingRunning())) return 0;
  if (ChangeTrackRouting(p, [device](SampleInfo* s, bool) { s->si_InputDevice = device; }) == 0) return 0;
  ReopenMonitoredInputs(p, GetCurrentTrack(p));
  NotifyPositionChanged(p, 0, 17, 0);
  (void)RefreshProjectWindow(p, 5);
  return 1;
}

MarkerListEntry* MarkerAtIndex(const ProjektInfo* p, int index) {
  if (p == nullptr || index < 0 || index >= p->pi_MarkerCount[0]) return nullptr;
  MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]);
  for (int i = 0; m != nullptr && i < index; ++i) m = ListNextAs(m);
  return m;
}

int JumpToMarker(ProjektInfo* p, int index) {
  MarkerListEntry* m = MarkerAtIndex(p, index);
  if (m == nullptr) return 0;
  // A move that fails (a marker past the project's end) leaves the
  // current marker and the jump flag as they were.
  MarkerListEntry* const before = p->pi_CurrentMarker;
  CVel4View* const view = GetProjectView(p);
  const bool jumpedBefore = view != nullptr && view->MarkerJumped();
  p->pi_CurrentMarker = m;
  if (view != nullptr) view->SetMarkerJumped(true);
  const int pane = p->pi_ActiveDisplay >= 0 && p->pi_ActiveDisplay < p->pi_Displays ? p->pi_ActiveDisplay : 0;
  SetActivePane(p, pane);
  if (SetCursorPosition(p, m->ml_Position, 0x13, pane) == 0) {
    p->pi_CurrentMarker = before;
    if (view != nullptr && GetProjectView(p) == view) view->SetMarkerJumped(jumpedBefore);
    return 0;
  }
  (void)CenterSectionOnPosition(p, m->ml_Position);
  (void)RefreshProjectWindow(p, 0);
  return 1;
}

int ChooseBus(ProjektInfo* p, int index) {
  if (!IsVirtual(p) || IsWaveEdit(p)) return 0;
  const int bus = GetBusTrackNumber(p, CurrentTrack(p), index);
  if (bus < 0) return 0;
  if (ChangeTrackRouting(p, [bus](SampleInfo* t, bool) {
        t->si_OutputNumber = bus;
        t->si_TrackFlags |= kBusToSubmix;
      }) == 0) {
    return 0;
  }
  ShowRoutingChanged(p);
  return 1;
}

// The surround routing of the current track: the low four bits of its
// output word give its master channels; a choice there takes it off its bus.
constexpr uint32_t kCmdSurroundMaster = 33876, kCmdLfeOnly = 33877;
constexpr int32_t kRoutingBits = 0xF;

int ChooseSurroundRouting(ProjektInfo* p, int32_t bits) {
  if (ChangeTrackRouting(p, [bits](SampleInfo* t, bool) {
        t->si_OutputNumber = (t->si_OutputNumber & ~kRoutingBits) | bits;
        t->si_TrackFlags &= ~kBusToSubmix;
      }) == 0) {
    return 0;
  }
  ShowRoutingChanged(p);
  return 1;
}

}  // namespace

int GetBusTrackNumber(const ProjektInfo* project, const SampleInfo* track, int index) {
  if (project == nullptr || track == nullptr || index < 0) return -1;
  int i = 0, seen = 0;
  bool after = false;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr && i < project->pi_Mode;
       t = ListNextAs(t), ++i) {
    if (t == track) {
      after = true;
      continue;
    }
    // A bus at or before the track would never hear it.
    if (!after || (t->si_TrackFlags & kBusSubmix) == 0) continue;
    if (seen++ == index) return i;
  }
  return -1;
}

bool IsDeviceListCommand(uint32_t id) {
  return (id >= kCmdOutputDeviceFirst && id <= kCmdOutputDeviceLast) ||
         (id >= kCmdInputDeviceFirst && id <= kCmdInputDeviceLast) ||
         (id >= kCmdMarkerFirst && id <= kCmdMarkerLast) || (id >= kCmdBusFirst && id <= kCmdBusLast) ||
         id == kCmdSurroundMaster || id == kCmdLfeOnly;
}

bool DeviceListCommandRule(ProjektInfo* p, uint32_t id, CCmdUI* ui) {
  auto check = [ui](bool on) {
    if (ui != nullptr) ui->SetCheck(on ? 1 : 0);
  };
  if (id >= kCmdOutputDeviceFirst && id <= kCmdOutputDeviceLast) {
    const int device = static_cast<int>(id - kCmdOutputDeviceFirst);
    if (GetPopupVisualisationMode() != -1) {
      check(IsVisualisationSource(p, device) && GetVisualisationSource(p) == device);
      return IsVisualisationSource(p, device);
    }
    if (GetPopupMasterOutput() >= 0) {
      check(device == MasterOutputDevice(p));
      return IsVirtual(p) && OutputDeviceChoosable(device);
    }
    check(device == CheckedOutputDevice(p));
    return IsVirtual(p) && !IsWaveEdit(p) && OutputDeviceChoosable(device);
  }
  if (id >= kCmdInputDeviceFirst && id <= kCmdInputDeviceLast) {
    const int device = static_cast<int>(id - kCmdInputDeviceFirst);
    const SampleInfo* t = CurrentTrack(p);
    check(t != nullptr && t->si_InputDevice == device);
    return t != nullptr && device < audio::WaveInDeviceCount();
  }
  if (id >= kCmdMarkerFirst && id <= kCmdMarkerLast) {
    const MarkerListEntry* m = MarkerAtIndex(p, static_cast<int>(id - kCmdMarkerFirst));
    check(m != nullptr && m->ml_Position == p->pi_RangeInfo.ri_Left);
    return m != nullptr;
  }
  if (id >= kCmdBusFirst && id <= kCmdBusLast) {
    if (!IsVirtual(p) || IsWaveEdit(p)) return false;
    const SampleInfo* t = CurrentTrack(p);
    const int bus = GetBusTrackNumber(p, t, static_cast<int>(id - kCmdBusFirst));
    check(bus >= 0 && GetTrackSubmixTarget(nullptr, t) == bus + 1);
    return bus >= 0;
  }
  if (id == kCmdSurroundMaster || id == kCmdLfeOnly) {
    const SampleInfo* t = CurrentTrack(p);
    const bool onBus = t == nullptr || (t->si_TrackFlags & kBusToSubmix) != 0;
    const int32_t bits = t != nullptr ? t->si_OutputNumber & kRoutingBits : -1;
    check(!onBus && (id == kCmdSurroundMaster ? bits == 0 : (bits & 0x1) != 0));
    return true;
  }
  return false;
}

int RunDeviceListCommand(ProjektInfo* p, uint32_t id) {
  if (id >= kCmdOutputDeviceFirst && id <= kCmdOutputDeviceLast) {
    return ChooseOutputDevice(p, static_cast<int>(id - kCmdOutputDeviceFirst));
  }
  if (id >= kCmdInputDeviceFirst && id <= kCmdInputDeviceLast) {
    return ChooseInputDevice(p, static_cast<int>(id - kCmdInputDeviceFirst));
  }
  if (id >= kCmdMarkerFirst && id <= kCmdMarkerLast) return JumpToMarker(p, static_cast<int>(id - kCmdMarkerFirst));
  if (id >= kCmdBusFirst && id <= kCmdBusLast) return ChooseBus(p, static_cast<int>(id - kCmdBusFirst));
  if (id == kCmdSurroundMaster) return ChooseSurroundRouting(p, 0);
  if (id == kCmdLfeOnly) return ChooseSurroundRouting(p, 0x1);
  return 0;
}

}  // namespace rx
