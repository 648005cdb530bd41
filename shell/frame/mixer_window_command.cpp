#include "shell/frame/mixer_window_command.h"

#include <string>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/project/project_io.h"
#include "engine/project/projects.h"
#include "engine/storage/systembase.h"
#include "guikit/skin/skin_pictures.h"
#include "engine/edit/track_state.h"
#include "effectui/services/visualisation_opening.h"
#include "io/mixer/aux_sends.h"
#include "io/mixer/channel_strip.h"
#include "io/mixer/mixer_frame.h"
#include "io/mixer/mixer_hooks.h"
#include "io/mixer/track_switches.h"
#include "io/mixer/project_mixer.h"
#include "io/mixer/strip_surround.h"
#include "io/sctrl/skin_choice.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/cwnd.h"
#include "shell/objecteditor/track_properties.h"
#include "shell/settings/program_settings.h"
#include "shell/view/open_file.h"
#include "engine/services/edit_presetmenu.h"
#include "shell/document/popup_commands.h"
#include "shell/frame/skin_choice_command.h"
#include "shell/services/mixer_setup_dialog.h"
#include "shell/services/option_table.h"
#include "shell/services/play_options_dialog.h"
#include "shell/services/project_view.h"
#include "shell/view/envelope_edit.h"
#include "shell/view/popup_builders.h"
#include "shell/view/track_header_values.h"
#include "shell/view/track_switches.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

bool IsOpenArrangement(ProjektInfo* p) { return p != nullptr && IsValidVip(p) && IsPlainArrangement(p); }

// The arrangement the console is for: the one worked in; from a wave
// project the one whose mixer was shown last, else the first one open.
ProjektInfo* MixerArrangement() {
  if (ProjektInfo* active = GetActiveProject(); IsOpenArrangement(active)) return active;
  if (ProjektInfo* shown = GetMixerProjekt(); IsOpenArrangement(shown)) return shown;
  if (SysBase == nullptr) return nullptr;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); p; p = ListNextAs(p))
    if (IsPlainArrangement(p)) return p;
  return nullptr;
}

// The chosen mixer skin's folder below the skin folder; the skin folder
// itself for "Default".
std::string MixerSkinFolder() {
  std::string folder = GetBitmapsFolder();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  if (const std::string& chosen = Settings().MixerSkin; !chosen.empty()) folder += chosen + "/";
  return folder;
}

HWND MainFrame() {
  CWnd* frame = AfxGetMainWnd();
  return frame != nullptr ? frame->GetSafeHwnd() : nullptr;
}

// The menus of a strip's buttons, as the track headers show them: the
// output button's, and the mute and solo switches' right click, list the
// output devices and the buses after the track; the track-type button the
// track's commands fit for the console; the record and input buttons the
// input devices. The strip made the track current first; the commands go
// to the arrangement's document.
void ShowStripMenu(ProjektInfo* p, int track, int controlId) {
  if (!IsOpenArrangement(p)) return;
  const bool leftHeld = ::GetKeyState(VK_LBUTTON) < 0;
  const UINT button = leftHeld ? TPM_LEFTBUTTON : TPM_RIGHTBUTTON;
  POINT at{0, 0};
  (void)::GetCursorPos(&at);
  CWnd* owner = GetProjectView(p);
  switch (controlId) {
    case 270:
    case 301:
    case 302: {
      const char* name = controlId == 270 ? kTrackOutputMenu : controlId == 301 ? kTrackMuteMenu : kTrackSoloMenu;
      (void)ShowOutputPopup(p, button | TPM_CENTERALIGN, at, owner, track, -1, kOutputPopupScreenPoint, name);
      break;
    }
    case 304:
      (void)ShowTrackTypePopup(p, button, owner, kTrackTypeInMixer);
      break;
    case 279:
    case 280:
    case 285:
      (void)ShowRecordPopup(p, track, button, POINT{0, 0}, owner, 0);
      break;
    default:
      break;
  }
}

// What the console's strips ask of the arrangement and the main frame.
void InstallStripHooks() {
  SetStripMenuHook(&ShowStripMenu);
  MixerShellHooks& h = GetMixerShellHooks();
  h.currentTrack = [](const ProjektInfo* p) { return GetCurrentTrack(p); };
  h.selectCurrentTrack = [](ProjektInfo* p, int index) { (void)SelectCurrentTrack(p, index, 0, 0); };
  h.postAuxBusRequest = [] {
    if (HWND frame = MainFrame()) (void)::PostMessage(frame, kCreateAuxBusMessage, 0, 0);
  };
  h.redrawProject = [](ProjektInfo* p) {
    SyncTrackSwitchStates(p, 1);
    (void)RefreshProjectWindow(p, 0);
  };
  h.switchRecordArm = [](ProjektInfo* p, int index, bool, int state) { return SetTrackRecordArm(p, index, state); };
  h.showTrackInfo = [](ProjektInfo* p, int index) { (void)ShowTrackInfoDialog(p, index); };
  h.openHelp = [](int topic) {
    if (CWinApp* app = AfxGetApp()) app->WinHelp(DWORD_PTR(topic), 1);
  };
  h.openMixerSetup = [](ProjektInfo* p) { (void)RunMixerSetupDialog(p); };
  h.toggleVisualisation = [] {
    if (FindVisualisationDialog(0, 1) == nullptr) {
      (void)OpenVisualisationWindows(AfxGetMainWnd(), 1, 1, 2);
      return;
    }
    (void)FindVisualisationWindow(true, 1);
    CloseVisualisationWindows();
  };
  h.showMixerPresets = [](ProjektInfo*) {
    HMENU menu = ::CreatePopupMenu();
    if (menu == nullptr) return;
    // The items' commands load the set-ups of this list.
    SetPopupCommandKind(kPopupMixerSetups);
    if (BuildPresetMenu(menu, "*.mis", nullptr, 0, 0, 0, "", nullptr) > 0) {
      POINT at{};
      (void)::GetCursorPos(&at);
      (void)::TrackPopupMenu(menu, TPM_LEFTBUTTON, at.x, at.y, 0, MainFrame(), nullptr);
    }
    ::DestroyMenu(menu);
  };
  h.postMainCommand = [](unsigned command) {
    if (HWND frame = MainFrame()) (void)::PostMessage(frame, WM_COMMAND, command, 0);
  };
  h.showMasterOutputMenu = [](ProjektInfo* p) {
    if (!IsOpenArrangement(p)) return;
    // Centred on the pointer, as the strips' menus; the project's window
    // owns it.
    const UINT button = ::GetKeyState(VK_LBUTTON) < 0 ? TPM_LEFTBUTTON : TPM_RIGHTBUTTON;
    POINT at{0, 0};
    (void)::GetCursorPos(&at);
    (void)TrackMasterOutputPopup(p, button | TPM_CENTERALIGN, at, GetProjectView(p));
  };
  h.togglePlayWindow = [] { TogglePlayDialog(); };
  h.outputProjectName = [] { return Settings().OutputProjectName.c_str(); };
  h.setOutputProjectName = [](const char* path) { Settings().OutputProjectName = path; };
  // A surround display follows the track's recorded movement while it plays.
  SetSurroundEnvelopeReader([](ProjektInfo* p, SampleInfo* t, int64_t position, int32_t* e1, int32_t* e3) {
    *e1 = GetTrackEnvelopeValue(p, t, position, kEnvPan, nullptr, nullptr);
    *e3 = GetTrackEnvelopeValue(p, t, position, kEnvSurround, nullptr, nullptr);
    return true;
  });
  // Option 63: Shift alone makes a switch's click exclusive.
  SetExclusiveClickOption(GetOptionValue(63) != 0);
}

}  // namespace

bool HandleMixerFrameMessage(unsigned message, uintptr_t wParam) {
  if (message == kSkinChosenMessage) {
    // A new mixer skin: the consoles are made again from it, the open one
    // keeping its view. A new arrangement skin: every project window is
    // drawn in it.
    if (wParam == 0) ReloadArrangementSkin();
    if (wParam == 1) (void)ReloadMixerSkin(MixerSkinFolder(), MainFrame());
    return true;
  }
  if (message != kCreateAuxBusMessage) return false;
  if (ProjektInfo* project = GetShownMixerProject(); project != nullptr && CreatePendingAuxBus(project) != 0) {
    (void)RefreshMixerFaders(project);
    if (HWND frame = GetMixerFrame()) (void)::SetFocus(frame);
  }
  return true;
}

bool IsMixerWindowCommand(unsigned id) { return id == kCmdOpenMixerWindow; }

BOOL RunMixerWindowCommand(unsigned id) {
  if (!IsMixerWindowCommand(id)) return FALSE;
  if (IsMixerWindowOpen() && !CloseMixerOfClosedProject()) {
    CloseProjectMixerFrame();
    return TRUE;
  }
  ProjektInfo* project = MixerArrangement();
  if (project == nullptr) {
    (void)ShowMessageText(kNoArrangementForMixer, MB_ICONINFORMATION);
    return TRUE;
  }
  // The console's faders set a track's volume as the track header does.
  SetMixerVolumeSetter(&SetTrackVolume);
  InstallStripHooks();
  if (OpenProjectMixerFrame(project, MixerSkinFolder(), MainFrame()) == nullptr) {
    (void)ShowMessageText("The mixer window could not be opened.", MB_ICONEXCLAMATION);
    return TRUE;
  }
  SelectProjectMixState(project);
  return TRUE;
}

BOOL UpdateMixerWindowCommand(unsigned id, CCmdUI* update) {
  if (!IsMixerWindowCommand(id) || update == nullptr) return FALSE;
  // The console of an arrangement closed meanwhile goes with it.
  (void)CloseMixerOfClosedProject();
  update->Enable(TRUE);
  update->SetCheck(IsMixerWindowOpen() ? 1 : 0);
  return TRUE;
}

}  // namespace rx
