#include "shell/app/effect_section_wiring.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "effectui/rack/audio_fx_page.h"
#include "effectui/rack/audio_fx_rack.h"
#include "effectui/rack/object_section_controls.h"
#include "effectui/rack/page_help_texts.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/mixing/effect_slots.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_project.h"
#include "engine/playback/track_meters.h"
#include "engine/services/project_engine.h"
#include "engine/output/audio_exporter.h"
#include "engine/storage/progress.h"
#include "io/export/project_export.h"
#include "io/export/target_media.h"
#include "engine/playback/cursor_preview.h"
#include "platform/ui/bridge/msgbox_flags.h"
#include "platform/ui/win/app.h"
#include "shell/app/use_counts.h"
#include "shell/document/popup_commands.h"
#include "shell/menus/menu_commands.h"
#include "shell/menus/shortcut_table.h"
#include "shell/services/main_frame.h"
#include "shell/services/project_view.h"
#include "shell/settings/program_settings.h"
#include "engine/core/runtime.h"
#include "engine/services/settings_flags.h"
#include "shell/view/caption_status.h"
#include "shell/view/popup_builders.h"
#include "platform/ui/dlg/resources.h"

namespace rx {

namespace {

constexpr double kSilenceDb = -100.0;

double PeakDb(int32_t peak) {
  if (peak <= 0) return kSilenceDb;
  return std::max(kSilenceDb, 20.0 * std::log10(double(std::min(peak, kMeterClipLevel)) / double(kMeterClipLevel)));
}

// The loudest of the tracks' meters, per side.
void ProjectLevels(ProjektInfo* project, double* left, double* right) {
  int32_t peak[2] = {0, 0};
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    PeakMeter* meters = TrackMeters(t, 0);
    for (int m = 0; m < 2 && meters != nullptr; ++m) peak[m] = std::max(peak[m], meters[m].peak);
  }
  *left = PeakDb(peak[0]);
  *right = PeakDb(peak[1]);
}

void PostToMain(UINT command) {
  if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
    main->PostMessage(WM_COMMAND, command, 0);
}

struct HeartbeatState {
  int handler = 0;  // the heartbeat handler's handle (0 none yet)
  int playing = -1;  // the last state the buttons were given (-1 none yet)
  // The program's processor time at the last load text.
  uint32_t loadAtMs = 0;
  std::clock_t loadCpu = 0;
  // The project the CD meter last measured, looked at every
  // kCdMeterPeriodMs.
  ProjektInfo* cdProject = nullptr;
  uint32_t cdAtMs = 0;
};

constexpr uint32_t kCdMeterPeriodMs = 250;

// The editing code does not tell the meter when a project's content grows
// or shrinks: the heartbeat measures the shown project again every period
// (the meter draws only what changed). Whatever else measured it in
// between, a save that had emptied the view for a moment among them, the
// meter ends up showing the project as it is.
void FollowCdMeter(HeartbeatState& s, ProjektInfo* shown, uint32_t nowMs) {
  if (shown == nullptr) {
    s.cdProject = nullptr;
    return;
  }
  if (shown == s.cdProject && nowMs - s.cdAtMs < kCdMeterPeriodMs) return;
  s.cdAtMs = nowMs;
  s.cdProject = shown;
  UpdateCDMeter(shown);
}

constexpr uint32_t kLoadPeriodMs = 1000;

// The share of one processor the program used since the last text, once a
// second.
void ShowProcessorLoad(HeartbeatState& s, uint32_t nowMs) {
  const std::clock_t cpu = std::clock();
  if (s.loadAtMs != 0 && nowMs - s.loadAtMs < kLoadPeriodMs) return;
  if (s.loadAtMs != 0 && cpu != std::clock_t(-1)) {
    const double used = double(cpu - s.loadCpu) * 1000.0 / CLOCKS_PER_SEC;
    const int percent = int(std::clamp(used * 100.0 / double(nowMs - s.loadAtMs), 0.0, 999.0) + 0.5);
    char text[16];
    std::snprintf(text, sizeof text, "%d %%", percent);
    SetCPUUsageText(text);
  }
  s.loadAtMs = nowMs != 0 ? nowMs : 1;
  s.loadCpu = cpu;
}
HeartbeatState& State() {
  static HeartbeatState s;
  return s;
}

}  // namespace

namespace {

// The unit whose ring the audible-buffer tracker follows: the lead one.
const AudioOutUnit* AudibleLeadUnit() {
  for (int i = 0; i < kOutputUnitCount; ++i) {
    const AudioOutUnit& u = OutputUnits()[i];
    if (u.lead && u.mode == kUnitModeProject && u.state.load() == kUnitStarted) return &u;
  }
  return nullptr;
}

}  // namespace

void EffectSectionHeartbeat(uint32_t nowMs) {
  HeartbeatState& s = State();
  const bool playing = IsPlaybackRunning();
  ProjektInfo* playingProject = playing ? GetPlaybackProject() : nullptr;
  // The output's levels are measured first, so that the section's meters
  // show the block heard now.
  FeedPlaybackVisualisation(playing ? AudibleLeadUnit() : nullptr, nowMs, Settings().PlaybackVis[0].peakDecay);
  if (GetAudioFXPage(0) != nullptr || GetAudioFXPage(1) != nullptr) {
    double left = kSilenceDb, right = kSilenceDb;
    if (playingProject != nullptr) {
      // A wave project has no track meters of its own: the output's held
      // peaks are its level; an arrangement shows its loudest track.
      ProjectLevels(playingProject, &left, &right);
      const PlaybackPeaks& output = GetPlaybackPeaks();
      left = std::max(left, output.Db(0));
      right = std::max(right, output.Db(1));
    }
    UpdateLevelMeters(left, right);
    if (ProjektInfo* shown = GetAudioFXRackState().project)
      UpdatePositionDisplay(shown, playingProject == shown ? GetPlayPosition(shown, 0) : -1);
    if (s.playing != int(playing)) {
      s.playing = int(playing);
      UpdateTransportButtons(playing);
    }
    ShowProcessorLoad(s, nowMs);
    FollowCdMeter(s, GetAudioFXRackState().project, nowMs);
  }
  RackPresetDemoTick(nowMs);
}

void AddEffectSectionMenus() {
  using ui::dlg::MenuCommand;
  using ui::dlg::MenuPopup;
  using ui::dlg::MenuSeparator;
  ui::dlg::ResourceModule& program = ui::dlg::ProgramModule();
  // A language module's menus of these names come first; one already in
  // the program's resources stays.
  if (program.FindMenu(kPlayMenuName) == nullptr)
    program.AddMenu(kPlayMenuName, {MenuPopup("Play", {MenuCommand(102, "Play once"), MenuCommand(32956, "Play loop"),
                                                       MenuCommand(32954, "&Playback parameters...\tp")})});
  if (program.FindMenu(kCdMeterMenuName) == nullptr)
    program.AddMenu(kCdMeterMenuName,
                    {MenuPopup("CDMedium", {MenuCommand(42030, "Audio CD 74 min."), MenuCommand(42028, "Audio CD 80 min."),
                                            MenuCommand(42029, "Audio CD 90 min."),
                                            MenuCommand(42031, "DVD Video stereo (16 Bit)"),
                                            MenuCommand(42032, "DVD Video stereo (24 Bit)"),
                                            MenuCommand(42033, "DVD Audio 4 channel (16 Bit)"),
                                            MenuCommand(42034, "DVD Audio 4 channel (24 Bit)"),
                                            MenuCommand(42035, "MP3 CD 80 min. (128 kbit)"),
                                            MenuCommand(42036, "MP3 CD 80 min. (192 kbit)"),
                                            MenuCommand(42345, "MP3 DVD  (128kbit)"),
                                            MenuCommand(42346, "MP3 DVD  (192kbit)"), MenuSeparator(),
                                            MenuCommand(42037, "Display in bytes"),
                                            MenuCommand(42038, "Display in minutes")})});
}

void WireEffectSection() {
  HeartbeatState& s = State();
  AddEffectSectionMenus();

  PageHelpTextHooks& text = GetPageHelpTextHooks();
  text.shortcut = [](UINT command) { return GetShortcutText(command); };
  text.menuPath = [](UINT command, std::string* path) { return GetMenuPathOfCommand(path, command, false); };
  text.objectDescription = [] {
    AudioFXRackState& st = GetAudioFXRackState();
    return st.object != nullptr ? BuildObjectDescription(st.project, st.object, true) : std::string();
  };

  HelpAssistantHooks& help = GetHelpAssistantHooks();
  help.modalRunning = [] { return GetModalGuardKind() != 0; };
  help.showMessage = [](int id) { (void)ShowMessageId(id, MB_OK | MB_ICONINFORMATION); };
  help.confirm = [](const std::string& t) { return ShowMessageText(t.c_str(), MB_OKCANCEL | MB_ICONINFORMATION) == IDOK; };
  help.postCommand = [](UINT command) { PostToMain(command); };
  help.presetDemo = [](int effectId, int preset) { StartRackPresetDemo(AudioEffectId(effectId), preset); };
  help.openEffectEditor = [](int effectId) {
    CAudioFXPage* page = GetAudioFXPage(0);
    if (page == nullptr || page->ChainHolder() == nullptr) return;
    CAudioEffect** holder = page->ChainHolder();
    (void)OpenEffectInRack(holder, effectId, true);
    page->SetChain(holder, 0);
    page->SetChainUntouched(false);
  };

  ObjectSectionControls::Hooks& object = GetObjectSectionHooks();
  object.help = [](int topic) {
    if (CWinApp* app = AfxGetApp()) app->WinHelp(DWORD_PTR(topic), 1);
  };
  object.drawEditorMark = [](ProjektInfo* project, PlayListEntry* shown, int state) {
    DrawObjectEditorMark(project, shown, state);
  };

  // A changed project's caption, the commands the menus offer and the
  // popup list the shared command ids stand for are the program's.
  AudioFXPageAreaHooks& area = GetAudioFXPageAreaHooks();
  area.updateProjectCaption = &UpdateProjectCaption;
  area.isCommandVisible = &IsCommandVisible;
  area.popupCommandKind = &PopupCommandKind;
  area.setPopupCommandKind = &SetPopupCommandKind;

  AudioFXTransportHooks& transport = GetAudioFXTransportHooks();
  if (!transport.postCommand) transport.postCommand = [](UINT command) { PostToMain(command); };
  // The section buttons that open a task count as its use from the tab.
  transport.countUse = [](int controlId) {
    switch (controlId) {
      case 40700: CountUsage(UsageCounter::kImportFileOpenedFromTab); break;
      case 40703: CountUsage(UsageCounter::kExportFileOpenedFromTab); break;
      case 40704: CountUsage(UsageCounter::kCdBurnOpenedFromTab); break;
      case 40687: CountUsage(UsageCounter::kExportToDvd); break;
      default: break;
    }
  };
  // "TransportPlayLoopBtn": the short listen from the cursor.
  transport.playCursorPreview = [](ProjektInfo* project) {
    if (project != nullptr) (void)PlayCursorPreview(project);
  };
  // The meter's unit is the program's, which "Display in bytes" and
  // "Display in minutes" of the main window switch.
  transport.cdMeterInBytes = [] { return (Settings().CDMediumFlags & 1) != 0; };
  // The medium is the program's, which the main window's "CDMedium"
  // commands choose.
  transport.targetMedium = [](ProjektInfo*) {
    const int medium = Settings().CDMediumType;
    return TargetMedium{GetMediumName(medium), GetMediumCapacitySeconds(medium, 0), GetMediumCapacityBytes(medium)};
  };
  // The items of both menus are main-menu commands: the main window gets
  // the choice.
  transport.popupMenu = [](const char* menu, POINT at) {
    (void)ShowPopupMenu(menu, at.x, at.y, TPM_LEFTALIGN | TPM_LEFTBUTTON, AfxGetMainWnd());
  };

  // "SaveBtn": the shown project into a file of the program's remembered
  // export kind (wave unless the program ini names another), which the
  // kind the user chose in the dialog becomes; a cancel or a failure in the
  // export leaves the long operations free to run again.
  transport.exportProject = [](ProjektInfo* project) {
    int chosen = ReadProgramIniInt("Factors", kRememberedExportKindKey, kAudioKindWave);
    const int remembered = chosen;
    if (ExportProjectToFile(project, remembered, &chosen) != 0 && chosen != remembered) {
      WriteProgramIniInt("Factors", kRememberedExportKindKey, chosen);
    }
    ProcessRunFlag.store(1);
  };

  // The heartbeat's handlers outlive every frame; one is enough.
  if (s.handler == 0) s.handler = AddHeartbeatHandler([](uint32_t now) { EffectSectionHeartbeat(now); });
}

}  // namespace rx
