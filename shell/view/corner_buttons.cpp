#include "shell/view/corner_buttons.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/timing.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/project_view.h"
#include "shell/services/runtime.h"
#include "shell/settings/program_settings.h"
#include "shell/view/header_clicks.h"
#include "shell/view/lane_buttons.h"
#include "shell/view/project_window.h"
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
  g->headerRow[kHeaderRowExternalEditor].height = 0;
  if (panes == nullptr || count <= 0) return;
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
  // The command buttons at the bottom right of the last pane, left of its
  // zoom buttons; the pane must hold them above its lanes' bottom.
  const int last = std::clamp(count, 1, 3) - 1;
  const RECT& r = panes[last];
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
  const int elements[4] = {kSkinVolumeCurveButton, kSkinSurroundButton, kSkinStereoButton, kSkinExternalEditorButton};
  ViewButton* buttons[4] = {&g->window[18], &g->window[17], &g->window[16], &g->headerRow[kHeaderRowExternalEditor]};
  const char* texts[4] = {kCommandTexts[2], kCommandTexts[1], kCommandTexts[0], kExternalEditorText};
  for (int i = 0; i < 4; ++i) {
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
  if (project->pi_Kind == kProjektVirtual && ClickSnapshotButtons(project, x, y, keyFlags) != 0) return 1;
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
    editor.flags |= kViewButtonPressed;
    (void)DrawViewButton(&editor, project, nullptr);
    PostToMainFrame(WM_COMMAND, kCmdExternalEditor, 0);
    platform::SleepMs(kExternalEditorPressMs);
    editor.flags &= ~kViewButtonPressed;
    (void)DrawViewButton(&editor, project, nullptr);
    return 1;
  }
  return 0;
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
  return HitViewButton(&g->headerRow[kHeaderRowExternalEditor], x, y);
}

}  // namespace rx
