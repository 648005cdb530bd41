/*
 * Shows tooltips for the buttons of a project's view window, through one CToolTip per project that
 * is made at first use. RegisterViewButtonTools fills it with the buttons' rectangles, each
 * carrying a text id or a tool type and, for track buttons, the track's index. On a mouse move
 * UpdateViewToolTip asks which rectangle is hit and takes the text from the string resources, from
 * ViewButtonToolText, or from ViewToolTipText when no button is hit. The rectangles are computed
 * at registration, so it has to run again after the buttons move.
 */
#include "shell/view/button_tips.h"

#include <map>
#include <memory>

#include "engine/core/lists.h"
#include "engine/mixing/track_mix.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "platform/audio/wave.h"
#include "shell/dialogs/tooltip.h"
#include "shell/menus/menu_commands.h"
#include "shell/menus/shortcut_table.h"
#include "shell/services/track_cursor.h"
#include "shell/view/header_buttons.h"
#include "shell/view/lane_buttons.h"
#include "shell/view/lane_tooltips.h"

namespace rx {
namespace {

// Tool types beyond the header's string ids.
constexpr int kTipTrackSnapshotFirst = 33619, kTipViewSnapshotFirst = 33623, kTipTimeFieldFirst = 33800;
// Used both as the tool type and as the id of the text.
constexpr int kTipInputSwitch = 41970;
constexpr int kStringInputSwitchHint = 39696;
// A tool with a text of its own (the track's number filled in).
constexpr int kTextOutputButton = 1083;
constexpr int kTextTrackTypeButton = 1081, kTextRecordDeviceButton = 1082;
// The marker bar's and the grid's buttons under the header column.
constexpr int kTextMarkerBarButton = 588, kTextGridButton = 589;
// The commands whose buttons show their menu path and prompt.
constexpr int kCommandTools[] = {32772, 32774, 32794, 32796, 32947, 32949, 33011, 33137, 33195, 33302,
                                 33578, 33740, 33758, 33796, 33823, 33834, 33835, 33895, 33896};

// Keyed by the project's address, so ForgetViewToolTip has to run when a project goes: another one
// at the same address would find the old tip.
std::map<const ProjektInfo*, std::unique_ptr<CToolTip>>& Tips() {
  static std::map<const ProjektInfo*, std::unique_ptr<CToolTip>> tips;
  return tips;
}

bool IsCommandTool(int type) {
  for (int id : kCommandTools) {
    if (id == type) return true;
  }
  return false;
}

// " [key]" of the command before the first line break (or at the end).
std::string WithShortcut(std::string text, int command) {
  if (command <= 0) return text;
  const std::string key = GetShortcutText(static_cast<unsigned>(command));
  if (key.empty()) return text;
  const size_t at = text.find('\n');
  // A key M turns "Mute track 3\n\nhint" into "Mute track 3 [M]\n\nhint". Nested calls put the
  // keys of two commands side by side, the inner one first.
  text.insert(at == std::string::npos ? text.size() : at, " [" + key + "]");
  return text;
}

// Empty when the device cannot be queried, which leaves the name out of the tip.
std::string DeviceName(bool input, int device) {
  audio::WaveCaps caps;
  const int ok = input ? audio::WaveInGetCaps(device, &caps) : audio::WaveOutGetCaps(device, &caps);
  return ok == 0 ? std::string(caps.name) : std::string();
}

}  // namespace

CToolTip* GetViewToolTip(ProjektInfo* project) {
  if (project == nullptr) return nullptr;
  std::unique_ptr<CToolTip>& tip = Tips()[project];
  if (tip == nullptr) tip = std::make_unique<CToolTip>();
  // Tested at each call and not just for a new tip, so one without a window is attached to the
  // project's present one. The map keeps ownership of the returned pointer.
  if (tip->Window() == nullptr) tip->Attach(GetProjectViewWindow(project));
  return tip.get();
}

void ForgetViewToolTip(ProjektInfo* project) { Tips().erase(project); }

void CancelViewToolTips() {
  for (auto& [project, tip] : Tips()) {
    if (tip != nullptr && tip->IsTipWindowUp()) tip->Cancel();
  }
}

int AddViewButtonTool(ProjektInfo* project, const ViewButton* button, int textId, int type, intptr_t extra) {
  // A button without height gets no tool; -1 tells the caller that nothing was added.
  if (project == nullptr || button == nullptr || button->height <= 0 || GetProjectViewWindow(project) == nullptr) {
    return -1;
  }
  // Position and size become edges: x 10 with width 16 gives left 10 and right 26.
  const RECT r{button->x, button->y, button->x + button->width, button->y + button->height};
  return GetViewToolTip(project)->AddTool(r, textId, type, extra);
}

void RegisterViewButtonTools(ProjektInfo* project) {
  if (project == nullptr || GetProjectViewWindow(project) == nullptr) return;
  // Old rectangles go first, or each new registration would add a second set to those at the
  // buttons' former places.
  GetViewToolTip(project)->RemoveAllTools();
  ViewButtonGroups* g = GetViewButtons(project);
  // The header's buttons with a track text carry the track's index.
  const std::pair<int, int> header[] = {{kHbTrackInfo, 635}, {kHbMute, 640},         {kHbSolo, 636},
                                        {kHbRecord, 641},    {kHbLock, 637},         {kHbInputSwitch, kTipInputSwitch},
                                        {kHbPanEnvelope, 639}, {kHbVolumeEnvelope, 638}, {kHbVolumeSlider, 644},
                                        {kHbPanSlider, 645}};
  int index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++index) {
    // A track too low to show is skipped but still counted, because index has to match the track's
    // place in the list for GetTrackByIndex.
    if (t->si_Views[0].vm_Height <= 1) continue;
    const ViewButton* b = GetTrackHeaderButtons(project, t);
    // The number is passed as text id and as type; since the type is not 0, UpdateViewToolTip
    // sends it to ViewButtonToolText, which can fill in names and shortcuts.
    for (const auto& [button, type] : header) (void)AddViewButtonTool(project, &b[button], type, type, index);
    (void)AddViewButtonTool(project, &b[kHbOutput], kTextOutputButton, 0, index);
    (void)AddViewButtonTool(project, &b[kHbTrackType], kTextTrackTypeButton, 0, index);
    (void)AddViewButtonTool(project, &b[kHbRecordDevice], kTextRecordDeviceButton, 0, index);
    (void)AddViewButtonTool(project, &b[kHbVolumeField], 0, 33895, 0);
    (void)AddViewButtonTool(project, &b[kHbPanField], 0, 33896, 0);
  }
  // Four track snapshots, then four view snapshots: i = 2 ties window[2] to 33621 and window[6] to
  // 33625.
  for (int i = 0; i < 4; ++i) {
    (void)AddViewButtonTool(project, &g->window[i], 0, kTipTrackSnapshotFirst + i, 0);
    (void)AddViewButtonTool(project, &g->window[4 + i], 0, kTipViewSnapshotFirst + i, 0);
  }
  // The tool-mode buttons and the window's command buttons, the channel
  // buttons of a wave window and the external-editor button.
  constexpr int kWindowCommandTools[] = {33011, 33302, 33578, 33758, 33740, 33137, 32796, 32947, 33796, 33823};
  // The table's order has to follow the buttons' order: i = 3 ties window[12] to command 33758.
  for (int i = 0; i < 10; ++i) (void)AddViewButtonTool(project, &g->window[9 + i], 0, kWindowCommandTools[i], 0);
  const std::pair<int, int> row[] = {{7, 33834}, {8, 33835}, {11, 33195}};
  for (const auto& [entry, command] : row) (void)AddViewButtonTool(project, &g->headerRow[entry], 0, command, 0);
  (void)AddViewButtonTool(project, &g->headerRow[2], kTextMarkerBarButton, 0, 0);
  (void)AddViewButtonTool(project, &g->headerRow[3], kTextGridButton, 0, 0);
  for (int pane = 0; pane < 3; ++pane) {
    // A field has the same type in each pane, so the three panes share their texts.
    for (int k = 0; k < kTimeFieldsPerGroup; ++k) {
      (void)AddViewButtonTool(project, &g->timeField[pane][k], 0, kTipTimeFieldFirst + k, 0);
    }
    for (int kind = 0; kind < kPaneButtonKinds; ++kind) {
      // A kind with command 0 has nothing to look up and gets no tool.
      if (kPaneButtonCommands[kind] != 0) {
        (void)AddViewButtonTool(project, &g->pane[kind][pane], 0, static_cast<int>(kPaneButtonCommands[kind]), 0);
      }
    }
  }
}

std::string ViewButtonToolText(CToolTip* tip, const ProjektInfo* project, int type, intptr_t extra) {
  // Tracks are counted from 0 in extra and from 1 in the text.
  const std::string n = std::to_string(extra + 1);
  const SampleInfo* t = project != nullptr ? GetTrackByIndex(project, static_cast<int>(extra)) : nullptr;
  const std::string name = t != nullptr ? std::string(t->si_TrackName) : std::string();
  std::string text;
  switch (type) {
    case 635:
      text = WithShortcut(FillTextFields(ResString(635, "Track Information for track %d"), {n, name}), 33352);
      break;
    case 636:
      text = WithShortcut(WithShortcut(FillTextFields(ResString(636, "Solo switch of track %d"), {n}), 33820), 33827);
      break;
    case 637:
      text = WithShortcut(FillTextFields(ResString(637, "Set the object in track %d"), {n}), 33818);
      break;
    case 638:
      text = WithShortcut(FillTextFields(ResString(638, "Volume curve track %d"), {n}), 33823);
      break;
    case 639:
      text = WithShortcut(FillTextFields(ResString(639, "Panorama curve"), {n}), 33822);
      break;
    case 640: {
      const std::string device = t != nullptr ? DeviceName(false, t->si_OutputNumber) : std::string();
      text = WithShortcut(WithShortcut(FillTextFields(ResString(640, "Mute track %d"), {n, device}), 33819), 33901);
      break;
    }
    case 641: {
      const std::string device = t != nullptr ? DeviceName(true, t->si_InputDevice) : std::string();
      text = WithShortcut(
          FillTextFields(ResString(641, "Recording track %d recording-Device: %s"), {n, device}), 33821);
      break;
    }
    case 645:
      text = FillTextFields(ResString(645, "Panorama control track %d"), {n});
      break;
    case kTipInputSwitch: {
      text = FillTextFields(ResString(kTipInputSwitch, "Input switch of track %d"), {n});
      const std::string hint = ResString(kStringInputSwitchHint, "");
      if (!hint.empty()) text += "\n\n" + hint;
      text = WithShortcut(text, kStringInputSwitchHint);
      break;
    }
    default:
      if (type >= kTipTrackSnapshotFirst && type < kTipTrackSnapshotFirst + 4) {
        // The shortcut is that of the command 8 below the tool type: 33621 looks up 33613.
        text = WithShortcut(ResString(647, "Track state snapshot\n\nLeft click restores it (the first click or "
                                           "Shift+click stores it), right click opens its menu"),
                            type - 8);
      } else if (type >= kTipViewSnapshotFirst && type < kTipViewSnapshotFirst + 4) {
        text = WithShortcut(ResString(648, "View snapshot\n\nLeft click restores it (the first click or "
                                           "Shift+click stores it), right click opens its menu"),
                            type - 8);
      } else if (type >= kTipTimeFieldFirst && type < kTipTimeFieldFirst + kTimeFieldsPerGroup) {
        text = ResString(590, "Time field\n\nDouble click: type a new time. Right click: the time menu");
      } else if (IsCommandTool(type)) {
        std::string path;
        const std::string prompt = ResString(type, "");
        // The menu path comes first and the prompt after a blank line; whichever is missing is
        // left out.
        if (GetMenuPathOfCommand(&path, static_cast<uint32_t>(type), false)) {
          text = prompt.empty() ? path : path + "\n\n" + prompt;
        } else {
          text = prompt;
        }
        text = WithShortcut(text, type);
      }
      break;
  }
  // With a null tip the text is only built and returned, not shown.
  if (tip != nullptr && !text.empty()) tip->ShowText(text.c_str(), -1, -1);
  return text;
}

std::string UpdateViewToolTip(ProjektInfo* project, int32_t x, int32_t y) {
  CToolTip* tip = GetViewToolTip(project);
  if (tip == nullptr) return {};
  // No tips are shown while playback runs, and the project's tip is cancelled.
  if (IsPlaybackRunning()) {
    tip->Cancel();
    return {};
  }
  const int tool = tip->OnMouseMove(POINT{x, y});
  tip->ShowText(nullptr, -1, -1);
  if (tool >= 0) {
    const CToolTip::Tool& t = tip->ToolAt(tool);
    // Type 0 with a text id means a fixed text in which only the track's number is filled in: an
    // index of 2 gives "3". Other tools get their text from ViewButtonToolText, which hands it to
    // the tip itself.
    if (t.type == 0 && t.textId != 0) {
      const std::string text = FillTextFields(ResString(t.textId, ""), {std::to_string(t.extra + 1)});
      if (!text.empty()) tip->ShowText(text.c_str(), -1, -1);
    } else {
      (void)ViewButtonToolText(tip, project, t.type, t.extra);
    }
  } else {
    (void)ViewToolTipText(project, x, y, tip);
  }
  tip->Present();
  return tip->ShownText();
}

}  // namespace rx
