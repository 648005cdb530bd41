/*
 * Turns transport and recording menu ids into calls on the playback and recording engine. The
 * recording modes live as bits in the settings words; SetModeBits writes them and copies them into
 * the structures the recording reads, so mode changes have to go through it. TransportCommandRule
 * reads the same bits for check marks and enabling. Previews and the object play borrow the
 * project's play mode and return it, while RecordNow and command 33396 share
 * StartPunchInRecording, which either starts a recording or moves a running one to its next punch
 * point.
 */
#include "shell/document/transport_commands.h"

#include <atomic>

#include "effects/framework/rack_page.h"
#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"
#include "engine/playback/object_play.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/preview_hold.h"
#include "engine/playback/transport.h"
#include "engine/recording/punch_markers.h"
#include "engine/recording/record_names.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_transport.h"
#include "engine/recording/record_units.h"
#include "engine/services/cd_markers.h"
#include "engine/services/project_engine.h"
#include "platform/ui/menu/cmdui.h"
#include "shell/document/vel4_doc.h"
#include "shell/services/recorder_window.h"
#include "engine/core/runtime.h"
#include "engine/services/settings_flags.h"

namespace rx {

namespace {

// "Flags" bits of the recording modes.
constexpr uint32_t kFlagPunchIn = 0x4;
constexpr uint32_t kFlagLiveInput = 0x8;
constexpr uint32_t kFlagPlayWhileRecording = 0x200;
constexpr uint32_t kFlagStopAfterObject = 0x80000000u;
// "Flags2": hardware monitoring; "Flags3": monitoring switched on by the user.
constexpr uint32_t kFlags2HardwareMonitoring = 0x4;
constexpr uint32_t kFlags3UserMonitoring = 0x2;
// RuntimeFlags: the recording's automatic monitoring, and the start from
// the record dialog's transport.
constexpr uint32_t kRuntimeAutoMonitoring = 0x4;
constexpr uint32_t kRuntimeTransportRecord = 0x800000;
constexpr uint32_t kPiCrossfadeEditing = 0x20000;
// The transport's three play-mode items: mode = id - first.
constexpr uint32_t kCmdPlayModeFirst = 33200, kCmdPlayModeLast = 33202;
// The record window's edit of the take name.
constexpr int kRecordTakeNameControl = 155;

bool IsVirtual(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }
bool Playing() { return Playback().playing.load() != 0; }
bool Recording() { return IsRecordingRunning(); }
bool CrossfadeEditing(const ProjektInfo* p) { return (p->pi_Flags & kPiCrossfadeEditing) != 0; }

// The recording reads its own copy of the mode bits.
void SetModeBits(uint32_t bits, bool on) {
  // The bits are written first and the word read back whole, so the copies match it even for modes
  // this call did not touch. The punch mode has a second copy in the punch settings.
  SetSettingsFlagBits(1, bits, on);
  const uint32_t flags = GetSettingsFlags(1);
  RecordQuerySettings& q = GetRecordQuerySettings();
  q.punchRecording = (flags & kFlagPunchIn) != 0;
  q.liveInput = (flags & kFlagLiveInput) != 0;
  q.playWhileRecording = (flags & kFlagPlayWhileRecording) != 0;
  GetPunchSettings().punchRecording = q.punchRecording;
}
bool ModeBit(uint32_t bit) { return SettingsFlag(1, bit); }

// The previews around the range: a preview while playing only stops.
int PlayPreview(ProjektInfo* p, uint32_t mode) {
  if (p == nullptr || Playing()) {
    StopPlayback(17);
    return 1;
  }
  // The user's play mode comes back when the preview stops.
  HoldUserPlayMode(p);
  // The user's mode must be held before this line, or the preview's mode would be the one given
  // back.
  p->pi_PlayMode = mode;
  if (PreLoadPlay(p, 1.0, 1) && StartPreLoadedPlay(p, 0) != 0) return 1;
  // Nothing started, so no stop will follow to return the held mode; it is returned here.
  GiveBackUserPlayState();
  return 0;
}

// The object the effect rack's object page shows, when it is one of this
// project's; the page may still show an object of another project.
PlayListEntry* RackPageObjectOf(ProjektInfo* p) {
  PlayListEntry* o = GetAudioFXPageObject(1);
  int32_t track = 0;
  // The page may be empty or belong to another project, so the object counts once it is located in
  // this one. The track index is demanded by the call and not used.
  return o != nullptr && LocateObjectInProject(p, o, &track) != nullptr ? o : nullptr;
}

// The record window shows the take name its next recording gets.
int NextTake(ProjektInfo* p) {
  int current = p != nullptr ? p->pi_TakeNumber : GetTakeNameState().takeNumber;
  // A project not counted yet goes on after the takes it holds, as its
  // next recording would: counting from 0 would name a second take 1.
  if (p != nullptr && current == 0) current = GetHighestTakeNumber(p, true);
  SetTakeNumber(p, current + 1);
  // The window object can exist without a live window, so both are tested. The text is read after
  // SetTakeNumber.
  if (Rec* window = GetRecordWindow(); window != nullptr && ::IsWindow(window->GetSafeHwnd())) {
    ::SetDlgItemText(window->GetSafeHwnd(), kRecordTakeNameControl, GetTakeNameState().buffer.c_str());
  }
  return 1;
}

int RecordNow(ProjektInfo* p) {
  if (!IsVirtual(p)) return 0;
  int result = 1;
  // Punch mode is tested before a running recording, so in that mode the command sets the next
  // punch point instead of stopping.
  if (ModeBit(kFlagPunchIn)) {
    result = StartPunchInRecording(p, 0, -1, false);
  } else if (Recording()) {
    result = StopRecording(p, true);
  } else {
    SetModeBits(kFlagPunchIn | kFlagLiveInput, false);
    const int rate = TransportStartRate(p);
    result = StartPlay(p, rate, 0) != 0 ? 1 : 0;
  }
  // Cleared whichever branch ran and whatever it answered; only the refusal at the top leaves the
  // flag alone.
  SetRuntimeFlag(kRuntimeTransportRecord, false);
  return result;
}

// Needs a project, as opening reads its rate; the command tests that first. The user's bit records
// the wish and the runtime bit the monitoring in force. Switching on sets both before opening.
void ToggleInputMonitoring(ProjektInfo* p) {
  if (SettingsFlag(3, kFlags3UserMonitoring)) {
    SetRuntimeFlag(kRuntimeAutoMonitoring, false);
    CloseInputMonitoring(p);
    SetSettingsFlagBits(3, kFlags3UserMonitoring, false);
  } else {
    SetSettingsFlagBits(3, kFlags3UserMonitoring, true);
    SetRuntimeFlag(kRuntimeAutoMonitoring, true);
    OpenInputMonitoring(p, p->pi_Rate);
  }
}

// The mode choices are open on an arrangement that neither plays nor
// records and whose crossfade is not being edited.
bool ModeChoiceOpen(const ProjektInfo* p) { return IsVirtual(p) && !CrossfadeEditing(p) && !Playing() && !Recording(); }

}  // namespace

// Must agree with the cases of RunTransportCommand: an id listed here without a case there would
// be claimed and then answered with 0.
bool IsTransportCommand(uint32_t id) {
  switch (id) {
    case 33212: case 33213: case 33214: case 33215: case 33216: case 39800: case 33924:
    case 33217: case 33989: case 42191:
    case 33324: case 33398: case 39718: case 39695: case 33326: case 39707: case 33327: case 39708:
    case 33328: case 39709: case 33396: case 33289: case 39717: case 39698: case 33506:
    case kCmdPlayModeFirst: case kCmdPlayModeFirst + 1: case kCmdPlayModeLast:
      return true;
    default:
      return false;
  }
}

bool TransportCommandRule(ProjektInfo* p, uint32_t id, CCmdUI* ui) {
  auto check = [ui](bool on) {
    if (ui != nullptr) ui->SetCheck(on ? 1 : 0);
  };
  const uint32_t flags = GetSettingsFlags(1);
  const bool punch = (flags & kFlagPunchIn) != 0, live = (flags & kFlagLiveInput) != 0;
  const bool along = (flags & kFlagPlayWhileRecording) != 0;
  if (id >= kCmdPlayModeFirst && id <= kCmdPlayModeLast) {
    // The mode is the distance from the first id, so 33202 stands for 2.
    check(GetTransportSettings().playModeChoice == static_cast<int>(id - kCmdPlayModeFirst));
    return true;
  }
  switch (id) {
    case 33217: {
      if (!IsVirtual(p)) return false;
      // The starting flag bridges the time until the recording runs, so the mark appears at once.
      const bool starting = Recording() || (RuntimeFlags.load() & kRuntimeRecordStarting) != 0;
      // In punch mode a running recording is not enough for the mark; input monitoring must be on
      // as well.
      check(starting && (!punch || IsInputMonitoringOn(p)));
      // Disabled while a different project is recording; the recording project itself can still
      // use the item to stop.
      return !(Recording() && GetRecordingProject() != nullptr && GetRecordingProject() != p);
    }
    case 33989:
      check(RecordState().RecordPaused.load() != 0);
      return true;
    case 33324:
      check(IsVirtual(p) && punch && !UsesCdStartPause(p, 0));
      return ModeChoiceOpen(p);
    case 33398:
      check(IsVirtual(p) && live);
      return ModeChoiceOpen(p);
    case 39718:
      // The plain mode has no bit of its own: it is marked when punch-in, live input and playing
      // along are off together.
      check(IsVirtual(p) && !punch && !live && !along);
      return ModeChoiceOpen(p);
    case 39695:
      check(IsVirtual(p) && along && !punch && !live);
      return ModeChoiceOpen(p);
    case 33326: case 33327:
      // The mark tells that the marker exists, not that a punch is under way.
      check(IsVirtual(p) && FindMarkerByType(p, id == 33326 ? kMarkerPunchIn : kMarkerPunchOut) != nullptr);
      return IsVirtual(p);
    case 33396:
      check(IsVirtual(p) && IsInputMonitoringOn(p));
      // While recording, this is open in punch mode alone, where it moves to the next punch point.
      return IsVirtual(p) && !CrossfadeEditing(p) && (punch || !Recording());
    case 33289:
      check(IsVirtual(p) && SettingsFlag(3, kFlags3UserMonitoring));
      return IsVirtual(p);
    case 39717:
      // This item and 39698 show one bit from opposite sides, so exactly one of the two is
      // checked.
      check(!SettingsFlag(2, kFlags2HardwareMonitoring));
      return true;
    case 39698:
      check(SettingsFlag(2, kFlags2HardwareMonitoring));
      return true;
    case 33506:
      check((flags & kFlagStopAfterObject) != 0);
      return true;
    default:
      return true;
  }
}

int RunTransportCommand(ProjektInfo* p, uint32_t id) {
  if (id >= kCmdPlayModeFirst && id <= kCmdPlayModeLast) {
    GetTransportSettings().playModeChoice = static_cast<int>(id - kCmdPlayModeFirst);
    return 1;
  }
  switch (id) {
    case 33212: return PlayPreview(p, 0x800);
    case 39800: return PlayPreview(p, 0x2000000);
    case 33214: return PlayPreview(p, 0x80);
    case 33215: return PlayPreview(p, 0x100);
    case 33213: return PlayPreview(p, 0x200);
    case 33216: return PlayPreview(p, 0x400);
    case 33924:
      // Works as a stop button while something plays, or when there is no project.
      if (p == nullptr || Playing()) {
        StopPlayback(17);
        return 1;
      }
      // As a preview's, the object play's mode lasts only while it plays.
      HoldUserPlayMode(p);
      // A null object is passed when the rack page shows nothing from this project.
      if (PlaySelectedObject(p, RackPageObjectOf(p), -1) != 0) return 1;
      GiveBackUserPlayState();
      return 0;
    case 33217: return RecordNow(p);
    case 33989:
      SetRecordPause(RecordState().RecordPaused.load() == 0);
      return 1;
    case 42191: return NextTake(p);
    case 33324:
      if (!IsVirtual(p)) return 0;
      SetPunchInMode(p, !ModeBit(kFlagPunchIn));
      return 1;
    case 33398:
      if (!IsVirtual(p)) return 0;
      if (ModeBit(kFlagLiveInput)) {
        SetModeBits(kFlagLiveInput, false);
      } else {
        // Punch-in and live input exclude each other, so the one goes off before the other comes
        // on.
        SetModeBits(kFlagPunchIn, false);
        SetModeBits(kFlagLiveInput, true);
      }
      return 1;
    case 39718: case 39695:
      SetModeBits(kFlagLiveInput, false);
      if (ModeBit(kFlagPunchIn)) SetPunchInMode(p, false);
      // 39718 clears the bit whatever it was. 39695 flips it, so choosing it a second time returns
      // to the plain mode.
      SetModeBits(kFlagPlayWhileRecording, id == 39695 && !ModeBit(kFlagPlayWhileRecording));
      return 1;
    // The punch markers take their step after the change; Undo needs the
    // state before in the history too.
    case 33326: return HoldStateBefore(p) && SetPunchMarker(p, 1, -1) != nullptr ? 1 : 0;
    case 39707: return HoldStateBefore(p) && SetPunchMarker(p, 4, -1) != nullptr ? 1 : 0;
    case 33327: return HoldStateBefore(p) && SetPunchMarker(p, 2, -1) != nullptr ? 1 : 0;
    case 39708: return HoldStateBefore(p) && SetPunchMarker(p, 8, -1) != nullptr ? 1 : 0;
    // The value is a mask of the marker bits used above: 3 is 1 with 2, and 12 is 4 with 8.
    case 33328: return HoldStateBefore(p) && RemovePunchMarkers(p, 3) != 0 ? 1 : 0;
    case 39709: return HoldStateBefore(p) && RemovePunchMarkers(p, 12) != 0 ? 1 : 0;
    case 33396: return StartPunchInRecording(p, 0, -1, false);
    case 33289:
      if (!IsVirtual(p)) return 0;
      ToggleInputMonitoring(p);
      return 1;
    case 39717: case 39698:
      SetSettingsFlags(2, GetSettingsFlags(2) ^ kFlags2HardwareMonitoring);
      return 1;
    case 33506:
      SetSettingsFlags(1, GetSettingsFlags(1) ^ kFlagStopAfterObject);
      if (SettingsFlag(1, kFlagStopAfterObject)) p->pi_PlayMode |= 0x8;
      return 1;
    default:
      return 0;
  }
}

void SetPunchInMode(ProjektInfo* p, bool on) {
  if (on) {
    // Refused during crossfade editing. Without a project the mode can still be switched on.
    if (p != nullptr && CrossfadeEditing(p)) return;
    SetModeBits(kFlagLiveInput, false);
    SetModeBits(kFlagPunchIn, true);
    if (SettingsFlag(3, kFlags3UserMonitoring)) {
      SetRuntimeFlag(kRuntimeAutoMonitoring, true);
      // The settings apply with or without an arrangement, but the input is opened for an
      // arrangement alone.
      if (IsVirtual(p)) OpenInputMonitoring(p, p->pi_Rate);
    }
    return;
  }
  // Depends on the mode bits as they were, which is why the punch bit is cleared at the very end.
  if (Playing() && IsVirtual(p) && (ModeBit(kFlagPunchIn) || ModeBit(kFlagLiveInput))) {
    PunchState().store(0);
    StopRecording(p, true);
  }
  // Monitoring the user switched on outlives the punch mode; otherwise it ends here.
  if (!SettingsFlag(3, kFlags3UserMonitoring)) {
    SetRuntimeFlag(kRuntimeAutoMonitoring, false);
    if (IsVirtual(p)) CloseInputMonitoring(p);
  }
  SetModeBits(kFlagPunchIn, false);
}

int StartPunchInRecording(ProjektInfo* p, int rate, int64_t position, bool follow) {
  if (p == nullptr) return 0;
  p->pi_PlayMode = 8;
  // Collapses the range to its left edge: 10000 to 48000 becomes 10000 to 10000.
  if (IsVirtual(p)) p->pi_RangeInfo.ri_Right = p->pi_RangeInfo.ri_Left;
  if (rate <= 0) {
    rate = TransportStartRate(p);
  }
  SetModeBits(kFlagPunchIn, true);
  // For other kinds of project the call ends here with 1, having set the play mode and punch mode
  // without starting anything.
  if (!IsVirtual(p)) return 1;
  const bool haveIn = FindMarkerByType(p, kMarkerPunchIn) != nullptr;
  const bool haveOut = FindMarkerByType(p, kMarkerPunchOut) != nullptr;
  std::atomic<uint32_t>& state = PunchState();
  if (Recording() && (state.load() & 0x1) != 0) {
    // Waiting for the punch-in: it is here.
    if (!follow || !haveIn) {
      RemovePunchMarkers(p, 3);
      SetPunchMarker(p, 1, position);
    }
    // Bit 0x1 waits for the punch-in and 0x4 for the punch-out. Repeated calls swap them, 0x1 to
    // 0x4 and back to 0x1, so one recording can take several punches.
    state.store((state.load() & ~0x1u) | 0x4u);
    return 1;
  }
  if (Recording() && (state.load() & 0x4) != 0) {
    // Just the punch-out marker is written here; the punch-in of this pass must remain. With
    // `follow` an existing one is kept.
    if (!follow || !haveOut) SetPunchMarker(p, 2, position);
    state.store((state.load() & ~0x4u) | 0x1u);
    return 1;
  }
  // A recording that waits for neither point is left running, and no second start is made over it.
  if (Recording()) return 1;
  return StartPlay(p, rate, kStartPunchIn | 0x200) != 0 ? 1 : 0;
}

}  // namespace rx
