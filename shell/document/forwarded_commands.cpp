#include "shell/document/forwarded_commands.h"

#include "effects/compute/playback_visualisation.h"
#include "effectui/rack/audio_fx_page.h"
#include "effectui/rack/audio_fx_rack.h"
#include "effectui/services/visualisation_opening.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/object_processing.h"
#include "engine/edit/object_queries.h"
#include "engine/mixing/surround_commands.h"
#include "engine/mixing/track_mix.h"
#include "engine/periphery/view_effects.h"
#include "engine/periphery/waveview_save.h"
#include "engine/playback/playback_globals.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/services/unbuilt_commands.h"
#include "io/cd/cd_commands.h"
#include "io/services/mixer_strips.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/win/app.h"
#include "shell/dialogs/unbuilt_dialogs.h"
#include "shell/document/vel4_doc.h"
#include "engine/services/settings_flags.h"
#include "shell/view/vel4_view.h"
#include "shell/view/view_requests.h"

namespace rx {

namespace {

enum : uint32_t {
  kCmdMultiDevice = 33001,
  kCmdSyncSettings = 33007,
  kCmdObjectLasso = 33041,
  kCmdSystemInfo = 33057,
  kCmdBounceRealtimeFx = 33172,
  kCmdObjectProcessing = 33367,
  kCmdSaveWaveViewAsVip = 33817,
  kCmdStripOption = 33878,
  kCmdResetAuxSends = 33885,
  kCmdTrackViewOption0 = 33895,
  kCmdTrackViewOption1 = 33896,
  kCmdRebuildStrip = 34408,
  kCmdVisualiseTrack = 39713,
  kCmdCopyOutsideWaves = 39789,
  kCmdMonitorMode = 39824,
  kCmdMixerControlOn = 42063,
  kCmdMixerControlOff = 42064,
};

constexpr int kTooLongId = 183;
constexpr const char* kTooLongText = "The Project length is too long!";

bool IsWave(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektWave; }
bool IsVirtual(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }
bool IsWaveEdit(const ProjektInfo* p) { return IsVirtual(p) && (p->pi_Flags & kPiWaveView) != 0; }
bool IsPlainVirtual(const ProjektInfo* p) { return IsVirtual(p) && !IsWaveEdit(p); }
bool Playing() { return Playback().playing.load() != 0; }

bool HasObject(const ProjektInfo* p) {
  for (const SampleInfo* t = p != nullptr ? ListFirstAs<SampleInfo>(&p->pi_Samples) : nullptr; t; t = ListNextAs(t)) {
    if (ListFirstAs<PlayListEntry>(&t->si_Objects) != nullptr) return true;
  }
  return false;
}

SampleInfo* CurrentTrack(ProjektInfo* p) { return IsVirtual(p) ? GetTrackByIndex(p, GetCurrentTrack(p)) : nullptr; }

// The real-time effects of every track rendered into one: the span of the
// objects must fit the bounce's 31-bit length before the bounce (the CD
// area's) is asked.
int BounceRealtimeEffects(ProjektInfo* p) {
  if (!IsVirtual(p)) return 0;
  const int64_t start = GetVipStartPosition(p), end = GetVipEndPosition(p, 0);
  if (end - start <= 0) return 0;
  if (end - start > 0x7fffffff) {
    ShowMessageText(LoadResString(kTooLongId, kTooLongText), 0x30);
    return 0;
  }
  return RunCdCommand(p, static_cast<int>(kCmdBounceRealtimeFx));
}

constexpr const char* kApplyQuestionText =
    "All real-time effects will now be calculated and automatically written into a new audio file.\n"
    "You thereby reduce the computing load during both playing and CD burning.\n\n"
    "Your effects settings can no longer be changed once the calculations have been performed.";
constexpr int kContinueCaptionId = 21247, kCancelCaptionId = 21368;
// "Flags5": the user turned the question off.
constexpr uint32_t kFlags5NoApplyQuestion = 0x1000;

// A wave view has one track and no track effects: its real-time effects
// are the effect section's chain, heard as the user tuned it and written
// into the view's material. The section and the rack then show the
// applied effects switched off.
int ApplyViewEffects(ProjektInfo* p) {
  if (!SettingsFlag(5, kFlags5NoApplyQuestion)) {
    int showAgain = 1;
    const int go = TwoReqText(kApplyQuestionText, kContinueCaptionId, kCancelCaptionId, &showAgain, 0);
    if (showAgain == 0) SetSettingsFlags(5, GetSettingsFlags(5) | kFlags5NoApplyQuestion);
    if (go != 1) return 0;
  }
  const int done = periphery::ApplyMasterEffectsToView(p);
  if (done) {
    UpdateAudioFXPage(0);
    if (CAudioFXRack* rack = GetAudioFXRack(); rack != nullptr && rack->IsShown())
      for (int i = 0; i < rack->ModuleCount(); ++i) rack->ModuleAt(i)->UpdateFromEffect();
  }
  // A stopped mix leaves part of its work in the view too.
  RedrawArrangement(p);
  return done;
}

}  // namespace

bool IsForwardedCommand(uint32_t id) {
  switch (id) {
    case kCmdMultiDevice: case kCmdSyncSettings: case kCmdObjectLasso: case kCmdSystemInfo:
    case kCmdBounceRealtimeFx: case kCmdObjectProcessing: case kCmdSaveWaveViewAsVip: case kCmdStripOption:
    case kCmdResetAuxSends: case kCmdTrackViewOption0: case kCmdTrackViewOption1: case kCmdRebuildStrip:
    case kCmdVisualiseTrack: case kCmdCopyOutsideWaves: case kCmdMonitorMode: case kCmdMixerControlOn:
    case kCmdMixerControlOff:
      return true;
    default: return false;
  }
}

bool ForwardedCommandRule(ProjektInfo* p, uint32_t id, CCmdUI* ui) {
  auto check = [ui](bool on) {
    if (ui != nullptr) ui->SetCheck(on ? 1 : 0);
  };
  switch (id) {
    case kCmdStripOption: {
      const int option = GetMixerStripOption(p);
      check(option == 1);
      return !IsWave(p) && option >= 0;
    }
    case kCmdRebuildStrip: return IsPlainVirtual(p);
    case kCmdMonitorMode:
      check(GetMonitorMode(p) != 0);
      return true;
    case kCmdMultiDevice:
      check(GetMultiDeviceMode(p) != 1);
      return IsPlainVirtual(p) && !Playing();
    case kCmdObjectLasso: return IsPlainVirtual(p) && !IsObjectLassoRequested();
    case kCmdTrackViewOption0: case kCmdTrackViewOption1: return IsVirtual(p);
    case kCmdCopyOutsideWaves: return IsPlainVirtual(p) && !IsRecordingRunning();
    case kCmdVisualiseTrack:
      check(IsVirtual(p) && GetVisualisationSource(p) == GetCurrentTrack(p));
      return true;
    case kCmdSaveWaveViewAsVip: return IsWaveEdit(p);
    case kCmdBounceRealtimeFx: return !IsRecordingRunning() && HasObject(p) && IsVirtual(p);
    default: return true;
  }
}

int RunForwardedCommand(ProjektInfo* p, uint32_t id) {
  switch (id) {
    case kCmdStripOption: return ToggleMixerStripOption(p) >= 0 ? 1 : 0;
    case kCmdRebuildStrip:
      // Only a track that has a strip has one to make again.
      if (!IsPlainVirtual(p) || HasMixerStrip(CurrentTrack(p)) == nullptr) return 0;
      DestroyMixerStrips(p);
      return RebuildMixerStrips(p);
    case kCmdResetAuxSends: return ResetMixerStripAuxSends(p);
    case kCmdMixerControlOn: return SetMixerControlOnSelectedTracks(p, 1);
    case kCmdMixerControlOff: return SetMixerControlOnSelectedTracks(p, 0);
    case kCmdMonitorMode: return SetMonitorMode(p, GetMonitorMode(p) ? 0 : 1);
    case kCmdMultiDevice:
      if (Playing()) return 0;
      return SetMultiDeviceMode(p, GetMultiDeviceMode(p) == 1 ? 1 : 0);
    case kCmdObjectLasso: return IsVirtual(p) ? RequestObjectLasso(p) : 0;
    case kCmdTrackViewOption0: return SetTrackViewOption(p, GetCurrentTrack(p), 0);
    case kCmdTrackViewOption1: return SetTrackViewOption(p, GetCurrentTrack(p), 1);
    case kCmdSystemInfo: return ShowSystemInfo();
    case kCmdCopyOutsideWaves: return IsPlainVirtual(p) ? CopyOutsideWavesDialog(p) : 0;
    // Synchronisation to SMPTE, MTC or a MIDI clock belongs to the music
    // editor's transport, which this program does not have.
    case kCmdSyncSettings: return RefuseUnbuiltCommand("Synchronisation (SMPTE/MTC/MIDI-Clock)", static_cast<int>(id));
    case kCmdVisualiseTrack: {
      if (FindVisualisationDialog(0, 1) == nullptr) return OpenVisualisationWindows(AfxGetMainWnd(), 1, 1, 2);
      // A second press on the track the windows follow gives them the master again.
      if (GetVisualisationSource(p) == GetCurrentTrack(p)) {
        SetVisualisationSource(-1);
        return 1;
      }
      // The windows take another track only after the surround analysis is
      // reset; while that cannot be done they keep their source.
      if (ResetSurroundAnalysis(p, static_cast<int>(id)) == 0) return 0;
      SetVisualisationSource(GetCurrentTrack(p));
      return 1;
    }
    case kCmdSaveWaveViewAsVip: return IsWaveEdit(p) ? SaveVirtualWaveAsVip(p) : 0;
    case kCmdBounceRealtimeFx: return IsWaveEdit(p) ? ApplyViewEffects(p) : BounceRealtimeEffects(p);
    case kCmdObjectProcessing: return CheckProjektWritable(p, 1, 0) != 0 ? RunObjectProcessing(p) : 0;
    default: return 0;
  }
}

}  // namespace rx
