#include "shell/view/corner_buttons.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/menu/menu_constants.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/project_view.h"
#include "engine/core/runtime.h"
#include "shell/settings/program_settings.h"
#include "shell/view/drag_scroll.h"
#include "shell/view/header_clicks.h"
#include "shell/view/lane_buttons.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/popup_builders.h"
#include "shell/view/project_window.h"
#include "shell/view/ruler_gestures.h"
#include "shell/view/section.h"
#include "shell/view/track_headers.h"
#include "shell/view/track_switches.h"
#include "shell/view/view_skin.h"
#include "shell/view/view_state_slots.h"

namespace rx {
namespace {

constexpr int kFirstToolMode = 9, kFirstCommandButton = 15;
constexpr UINT kCmdStereoDisplay = 32947;
constexpr uint32_t kExternalEditorPressMs = 100;
// The plain faces' letters: object, zoom, cut, erase, resample, volume
// drawing; stereo display, surround, volume curve, external editor.
constexpr const char* kToolModeTexts[6] = {"O", "Z", "C", "E", "R", "V"};
constexpr const char* kCommandTexts[3] = {"LR", "Su", "Vc"};
constexpr const char* kExternalEditorText = "Ed";
constexpr const char* kScrollTexts[2] = {"<", ">"};
// The marker bar's menu, the grid's and the marker lock: plain faces the
// size of the indicators above the column.
constexpr int kRowButtonWidth = 18, kRowButtonHeight = 14, kRowButtonStep = 20;
constexpr int kRowButtons[3] = {kHeaderRowLocator, kHeaderRowGrid, kHeaderRowMarkerLock};
constexpr const char* kRowButtonTexts[3] = {"M", "G", "L"};
// The per-pane kinds: vertical zoom in, track count, zoom in, zoom out, and
// the two menu buttons (the position's and the values').
constexpr int kPaneKindVerticalZoom = 0, kPaneKindTracks = 1, kPaneKindZoomIn = 2, kPaneKindZoomOut = 3;
constexpr int kPaneKindPositionMenu = 4, kPaneKindValueMenu = 5;
// The zoom buttons stay down this long after their press so that the
// press is seen; the vertical zoom flashes until the next heartbeat.
constexpr uint32_t kZoomButtonPressMs = 100;
constexpr uint32_t kFlashMs = 0;

// Places `b` with the skin's size of `element` so that it ends left of
// `*right`, which moves on past it; hidden when the skin has no such
// element or the button would reach over `limit`.
void PlaceLeftOf(ViewButton* b, int element, int* right, int top, int limit, const char* text) {
  const SkinSize size = GetViewSkinPart(element);
  b->height = 0;
  b->skinElement = 0;
  if (size.width <= 0 || size.height <= 0 || *right - size.width - 1 < limit) return;
  *right -= size.width + 1;
  b->x = *right;
  b->y = top;
  b->width = size.width;
  b->height = size.height;
  std::snprintf(b->text, sizeof b->text, "%s", text);
}

}  // namespace

void PlaceWindowButtons(ProjektInfo* project, const RECT* panes, int count) {
  ViewButtonGroups* g = GetViewButtons(project);
  if (g == nullptr) return;
  for (int i = kFirstToolMode; i < kWindowButtonCount; ++i) g->window[i].height = 0;
  for (int entry : {kHeaderRowExternalEditor, kHeaderRowScrollLeft, kHeaderRowScrollRight, kHeaderRowLocator,
                    kHeaderRowGrid, kHeaderRowMarkerLock}) {
    g->headerRow[entry].height = 0;
  }
  if (panes == nullptr || count <= 0) return;
  // Under the header column, in pane 0's bottom margin beside the start of
  // its position bar; the button's last row is the pane's.
  if (HasTrackHeaders(project)) {
    const int left = panes[0].left - TrackHeaderWidth();
    for (int i = 0; i < 3; ++i) {
      ViewButton& b = g->headerRow[kRowButtons[i]];
      if (panes[0].bottom - panes[0].top <= GetViewSkinPart(kSkinPaneBottomMargin).width ||
          left + 4 + i * kRowButtonStep + kRowButtonWidth >= panes[0].left) {
        continue;
      }
      b.x = left + 4 + i * kRowButtonStep;
      b.y = panes[0].bottom - kRowButtonHeight - 1;
      b.width = kRowButtonWidth;
      b.height = kRowButtonHeight;
      std::snprintf(b.text, sizeof b.text, "%s", kRowButtonTexts[i]);
    }
    ViewButton& lock = g->headerRow[kHeaderRowMarkerLock];
    lock.flags = (project->pi_Flags & kPiMarkersLocked) != 0 ? (lock.flags | kViewButtonChecked)
                                                             : (lock.flags & ~kViewButtonChecked);
  }
  // The tool modes at the right end of pane 0's ruler strip, the last
  // mode rightmost.
  const RECT& first = panes[0];
  int right = first.right - 2;
  for (int i = 5; i >= 0; --i) {
    const int h = GetViewSkinPart(kSkinToolModeButtons[i]).height;
    const int top = first.top - kRulerHeight + std::max((kRulerHeight - h) / 2, 0);
    PlaceLeftOf(&g->window[kFirstToolMode + i], kSkinToolModeButtons[i], &right, top, first.left + 1,
                kToolModeTexts[i]);
  }
  // The command buttons in the button row of the last pane's bottom
  // margin, left of its zoom buttons.
  const int last = std::clamp(count, 1, 3) - 1;
  const RECT r = PaneButtonRow(panes[last]);
  right = r.right;
  for (int kind = 0; kind < kPaneButtonKinds; ++kind) {
    const ViewButton& z = g->pane[kind][last];
    if (z.height > 0) right = std::min(right, static_cast<int>(z.x));
  }
  // The time fields of the pane keep their room: a button that would reach
  // over them stays hidden.
  int limit = r.left + 1;
  for (const ViewButton& field : g->timeField[last]) {
    if (field.height > 0) limit = std::max(limit, field.x + field.width + 2);
  }
  // The scroll arrows stand leftmost: the command buttons keep their places
  // beside the zoom buttons, the arrows give way first to the time fields.
  const int elements[6] = {kSkinVolumeCurveButton, kSkinSurroundButton, kSkinStereoButton,
                           kSkinExternalEditorButton, kSkinScrollRight, kSkinScrollLeft};
  ViewButton* buttons[6] = {&g->window[18], &g->window[17], &g->window[16], &g->headerRow[kHeaderRowExternalEditor],
                            &g->headerRow[kHeaderRowScrollRight], &g->headerRow[kHeaderRowScrollLeft]};
  const char* texts[6] = {kCommandTexts[2], kCommandTexts[1], kCommandTexts[0],
                          kExternalEditorText, kScrollTexts[1], kScrollTexts[0]};
  for (int i = 0; i < 6; ++i) {
    const int h = GetViewSkinPart(elements[i]).height;
    if (r.bottom - r.top <= h + 2) {
      buttons[i]->height = 0;
      continue;
    }
    PlaceLeftOf(buttons[i], elements[i], &right, r.bottom - h - 1, limit, texts[i]);
  }
}

int ClickWindowButtons(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags) {
  ViewButtonGroups* g = GetViewButtons(project);
  if (g == nullptr) return 0;
  if (project->pi_Kind == kProjektVirtual) {
    if (ClickSnapshotButtons(project, x, y, keyFlags) != 0) return 1;
    if (HitViewButton(&g->muteIndicator, x, y)) {
      (void)SwitchTrackMute(project, (keyFlags & MK_SHIFT) != 0 ? kAllTracksForget : kAllTracks, false, -1, true);
      return 1;
    }
    if (HitViewButton(&g->soloIndicator, x, y)) {
      (void)SwitchTrackSolo(project, kAllTracks, false, -1, true);
      return 1;
    }
    if (HitViewButton(&g->headerRow[kHeaderRowGrid], x, y)) {
      const UINT button = ::GetKeyState(VK_LBUTTON) < 0 ? TPM_LEFTBUTTON : TPM_RIGHTBUTTON;
      (void)ShowAreaPopup(project, POINT{x, y}, kGridMenu, button);
      return 1;
    }
    if (HitViewButton(&g->headerRow[kHeaderRowLocator], x, y)) {
      (void)ShowLocatorPopup(project, POINT{x, y}, 0);
      return 1;
    }
    ViewButton& lock = g->headerRow[kHeaderRowMarkerLock];
    if (HitViewButton(&lock, x, y)) {
      ToggleViewButton(project, &lock);
      project->pi_Flags = (lock.flags & kViewButtonChecked) != 0 ? (project->pi_Flags | kPiMarkersLocked)
                                                                 : (project->pi_Flags & ~kPiMarkersLocked);
      return 1;
    }
  }
  const bool modal = GetModalGuardKind() != 0;
  for (int i = 0; i < 6; ++i) {
    if (!HitViewButton(&g->window[kFirstToolMode + i], x, y)) continue;
    if (!modal) PostToMainFrame(WM_COMMAND, kToolModeCommands[i], 0);
    return 1;
  }
  for (int i = 0; i < 4; ++i) {
    if (!HitViewButton(&g->window[kFirstCommandButton + i], x, y)) continue;
    // The stereo display is only a way of looking and may change under a
    // modal state; the others change the project.
    if (!modal || kWindowButtonCommands[i] == kCmdStereoDisplay) {
      PostToMainFrame(WM_COMMAND, kWindowButtonCommands[i], 0);
    }
    return 1;
  }
  ViewButton& editor = g->headerRow[kHeaderRowExternalEditor];
  if (HitViewButton(&editor, x, y)) {
    if (modal) return 1;
    // The heartbeat lets it go: a sleep here would hold the whole program.
    HoldViewButtonPressed(project, &editor, GestureClockMs(), kExternalEditorPressMs);
    PostToMainFrame(WM_COMMAND, kCmdExternalEditor, 0);
    return 1;
  }
  return 0;
}

int ClickPaneButtons(ProjektInfo* project, int32_t x, int32_t y) {
  ViewButtonGroups* g = GetViewButtons(project);
  if (g == nullptr) return 0;
  for (int pane = 0; pane < 3; ++pane) {
    for (int kind = kPaneKindVerticalZoom; kind <= kPaneKindZoomOut; ++kind) {
      ViewButton& b = g->pane[kind][pane];
      if (!HitViewButton(&b, x, y)) continue;
      // Each acts on its own pane, whichever was active, at the press.
      SetActivePane(project, pane);
      const uint32_t now = GestureClockMs();
      const uint32_t shift = ::GetKeyState(VK_SHIFT) < 0 ? 1u : 0u;
      const uint32_t ctrl = ::GetKeyState(VK_CONTROL) < 0 ? 2u : 0u;
      switch (kind) {
        case kPaneKindVerticalZoom:
          HoldViewButtonPressed(project, &b, now, kFlashMs);
          ZoomInVertical(project);
          break;
        case kPaneKindTracks:
          if (project->pi_VisibleEndChannels[pane] - project->pi_VisibleStartChannels[pane] == 1) {
            ZoomOutVertical(project);
          } else {
            ZoomInVertical(project);
          }
          UpdatePaneTracksButton(project, pane);
          DrawWindowButtons(project, nullptr);
          break;
        case kPaneKindZoomIn:
          HoldViewButtonPressed(project, &b, now, kZoomButtonPressMs);
          ZoomIn(project, shift);
          break;
        default:
          HoldViewButtonPressed(project, &b, now, kZoomButtonPressMs);
          ZoomOut(project, shift | ctrl);
          break;
      }
      return 1;
    }
    for (const int kind : {kPaneKindPositionMenu, kPaneKindValueMenu}) {
      if (!HitViewButton(&g->pane[kind][pane], x, y)) continue;
      (void)ShowPaneZoomPopup(project, POINT{x, y}, kind == kPaneKindPositionMenu ? pane + 3 : pane);
      return 1;
    }
  }
  for (const int entry : {kHeaderRowScrollLeft, kHeaderRowScrollRight}) {
    if (!HitViewButton(&g->headerRow[entry], x, y)) continue;
    // The first step at the press; the heartbeat repeats it while the
    // button stays down, until the release stops it.
    if (entry == kHeaderRowScrollLeft) {
      ScrollStepLeft(project);
    } else {
      ScrollStepRight(project);
    }
    StartScrollRepeat(project, entry == kHeaderRowScrollLeft ? 1 : 2, GestureClockMs());
    return 1;
  }
  return 0;
}

bool OpenButtonMenuAt(ProjektInfo* project, int32_t x, int32_t y) {
  ViewButtonGroups* g = GetViewButtons(project);
  if (g == nullptr) return false;
  if (project->pi_Kind == kProjektVirtual) {
    if (HitViewButton(&g->headerRow[kHeaderRowGrid], x, y)) {
      (void)ShowAreaPopup(project, POINT{x, y}, kGridMenu, TPM_RIGHTBUTTON);
      return true;
    }
    if (HitViewButton(&g->headerRow[kHeaderRowLocator], x, y)) {
      (void)ShowLocatorPopup(project, POINT{x, y}, 0);
      return true;
    }
  }
  for (int pane = 0; pane < 3; ++pane) {
    for (int kind = 0; kind < kPaneButtonKinds; ++kind) {
      if (!HitViewButton(&g->pane[kind][pane], x, y)) continue;
      const bool position = kind == 2 || kind == 3 || kind == kPaneKindPositionMenu;
      (void)ShowPaneZoomPopup(project, POINT{x, y}, position ? pane + 3 : pane);
      return true;
    }
  }
  return false;
}

void SwitchStereoDisplay(ProjektInfo* project) {
  if (project == nullptr) return;
  const bool stereo = (project->pi_ViewOptionSet & 1) == 0;
  project->pi_ViewOptionSet = stereo ? 1 : 0;
  const uint32_t flags = static_cast<uint32_t>(Settings().NewVipFlags);
  Settings().NewVipFlags =
      static_cast<int32_t>(stereo ? (flags | kNewVipStereoDisplay) : (flags & ~kNewVipStereoDisplay));
  DrawWindowButtons(project, nullptr);
  (void)RefreshProjectWindow(project, 0);
}

bool IsOnWindowCommandButton(ProjektInfo* project, int32_t x, int32_t y) {
  ViewButtonGroups* g = GetViewButtons(project);
  if (g == nullptr) return false;
  for (int i = kFirstToolMode; i < kWindowButtonCount; ++i) {
    if (HitViewButton(&g->window[i], x, y)) return true;
  }
  for (const int entry : {kHeaderRowExternalEditor, kHeaderRowLocator, kHeaderRowGrid, kHeaderRowMarkerLock}) {
    if (HitViewButton(&g->headerRow[entry], x, y)) return true;
  }
  return false;
}

}  // namespace rx
