#include "io/mixer/mixer_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/core/failure.h"
#include "engine/mixing/mixer_services.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "io/mixer/control_descriptions.h"
#include "io/mixer/head_tail_sections.h"
#include "io/mixer/mixer_hooks.h"
#include "io/mixer/mixer_meters.h"
#include "io/mixer/mixer_view_kept.h"
#include "io/mixer/project_mixer.h"
#include "io/mixer/strip_scrolling.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_frame.h"
#include "io/sctrl/sctrl_input.h"
#include "io/sctrl/sctrl_pictures.h"
#include "io/sctrl/skin_description.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// The console follows the tracks' volumes that change elsewhere (Undo,
// the track heads) a few times a second.
constexpr UINT_PTR kFollowTimer = 0x4D46;
constexpr UINT kFollowMs = 200;
// The meters fall and the peak displays follow on their own, faster timer.
constexpr UINT_PTR kMeterTimer = 0x4D4D;
// The largest side of a kept place the console opens at.
constexpr int64_t kMaxKeptSide = 16384;

SctrlWindowEntry g_mixerEntry;
ProjectMixer* g_shown = nullptr;
// Where the frame stood when it last closed, by whatever means (the
// command, its close box); it opens there again.
RECT g_lastPlace{};
bool g_hasPlace = false;
// The client width the console was last fitted to; a size message with
// another one is the user's.
int g_fittedWidth = -1;
// Set while the program itself resizes the frame.
bool g_programResize = false;
// The scale a caption double click left, for the next to go back to.
double g_zoomScale = 0.0;

LRESULT OnDestroy(HWND frame, UINT, WPARAM, LPARAM) {
  (void)KillTimer(frame, kFollowTimer);
  (void)KillTimer(frame, kMeterTimer);
  RECT r{};
  if (GetWindowRect(frame, &r) && r.right > r.left && r.bottom > r.top) {
    g_lastPlace = r;
    g_hasPlace = true;
  }
  // Its strips meter nothing while it is closed; the meter timer asks again
  // when it opens.
  if (g_shown && IsMixerProjectOpen(g_shown)) {
    ReleaseMixerMeterRequests(g_shown->project);
    // The arrangement keeps the view, the frame's place with it.
    SaveMixerViewState(g_shown->project, 0);
  }
  if (g_shown) g_shown->window.sw_hwnd = nullptr;
  g_shown = nullptr;
  return 0;
}


LRESULT OnTimer(HWND frame, UINT, WPARAM id, LPARAM) {
  if (id == kMeterTimer && g_shown && IsMixerProjectOpen(g_shown))
    (void)TickMixerMeters(g_shown, Playback().playing.load() != 0);
  if (id != kFollowTimer || !g_shown) return 0;
  // The console of an arrangement closed meanwhile closes with it.
  if (!IsMixerProjectOpen(g_shown)) (void)PostMessage(frame, WM_CLOSE, 0, 0);
  else (void)RefreshMixerFaders(g_shown->project);
  // The AUX-send lists the console replaced go once the mix has let them go.
  (void)FreeRetiredAuxSendLists();
  return 0;
}

// The first opening: below the owner's menu and tool bars, a little in from
// its left edge, rather than over its menu at the screen's corner.
void PlaceFirstTime(SctrlWindow* w, HWND parent) {
  RECT owner{};
  if (parent && GetWindowRect(parent, &owner)) {
    w->sw_pos[0] = owner.left + 40;
    w->sw_pos[1] = owner.top + 120;
  }
}

// The console's own keys, before the arrangement's shortcuts: Space plays
// or stops the arrangement it shows, F1 opens the console's help; G groups
// the selected controls under a new link number of the focus's, U
// ungroups them (the links then move them together, also after the
// arrangement is saved and opened again).
// The tooltip's text: the control with its track, value and routing.
std::string DescribeHovered(SctrlWindowEntry* entry, SctrlControl* control) {
  ProjektInfo* project = entry && entry->window ? entry->window->sw_project : nullptr;
  if (!control || !project) return {};
  return DescribeMixerControl(control, project, ProjectControlRouting(project, control->sc_track));
}

bool OnKey(HWND, UINT message, WPARAM key, LPARAM) {
  if (message != WM_KEYDOWN || !g_shown || !IsMixerProjectOpen(g_shown)) return false;
  if (key == VK_SPACE) {
    PlayOrStopMixerProject(g_shown->project);
    return true;
  }
  if (key == VK_F1) {
    if (MixerShellHooks& h = GetMixerShellHooks(); h.openHelp) h.openHelp(kMixerHelpTopic);
    return true;
  }
  if (key != 'G' && key != 'U') return false;
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
  // The tail's Group and De-group buttons do the same.
  (void)GroupSelectedControls(g_shown->project, key == 'G');
  return true;
}

// The user made the frame wider or narrower: it shows as many whole
// columns of strips as fit (the scroll row appears when some are left
// out) and snaps to them. Made lower than the console, it zooms: the
// console is drawn, and read by the mouse, at the height's scale, and the
// columns are counted at that scale.
LRESULT OnSize(HWND frame, UINT, WPARAM, LPARAM lParam) {
  const int width = LOWORD(lParam), height = HIWORD(lParam);
  if (!g_shown || !IsMixerProjectOpen(g_shown) || width <= 0) return 0;
  SctrlWindow& w = g_shown->window;
  const int available = w.sw_size[1];
  double scale = 1.0;
  if (w.sw_zoom_mode == 3 && available > 0 && height > 0) {
    scale = double(height) / available;
    if (scale > 0.99) scale = 1.0;
  }
  // The program's own resize (a section hidden or shown, the kept place
  // at opening) is not the user's: nothing to fit, the strips the toggle
  // hid stay hidden, and the console keeps its scale.
  if (g_programResize) {
    g_fittedWidth = width;
    return 0;
  }
  const bool rescaled = scale != w.sw_scale_y;
  if (rescaled) {
    w.sw_scale_x = w.sw_scale_y = scale;
    w.sw_redraw_all = 1;
    (void)InvalidateRect(frame, nullptr, TRUE);
  }
  // The same width at the same scale at the console's height: nothing to
  // fit (the frame's own answer to the size it was given comes back here).
  if (width == g_fittedWidth && !rescaled && std::abs(height - int(std::lround(available * scale))) <= 5) return 0;
  const int fitted = FitMixerToWidth(g_shown, width, scale);
  // The frame takes the console's size as its client size: the whole
  // height too, down to the scroll row. A skin of absurd sizes gives no
  // size to take: the frame stays as the user made it.
  if (fitted <= 0 || available <= 0) {
    g_fittedWidth = width;
    return 0;
  }
  const int scaledWidth = int(std::lround(fitted * scale)), scaledHeight = int(std::lround(available * scale));
  g_fittedWidth = scaledWidth;
  if (std::abs(scaledWidth - width) > 5 || std::abs(scaledHeight - height) > 5) {
    RECT outer{}, inner{};
    if (GetWindowRect(frame, &outer) && GetClientRect(frame, &inner)) {
      const int borderX = (outer.right - outer.left) - (inner.right - inner.left);
      const int borderY = (outer.bottom - outer.top) - (inner.bottom - inner.top);
      (void)SetWindowPos(frame, nullptr, 0, 0, scaledWidth + borderX, scaledHeight + borderY,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  (void)InvalidateRect(frame, nullptr, TRUE);
  SaveMixerViewState(g_shown->project, 0);
  return 0;
}

// A double click on the caption: a zoomed console is shown at its own
// size, its scale remembered; at its own size it goes back to the
// remembered scale. The strips in view stay (the frame takes the width
// the console has at the new scale, not the width it had, which unzoomed
// would show no strip at all). Both as the user's resize, which fits the
// columns.
LRESULT OnZoomToggle(HWND frame, UINT, WPARAM, LPARAM) {
  if (!g_shown || !IsMixerProjectOpen(g_shown)) return 0;
  SctrlWindow& w = g_shown->window;
  RECT outer{}, inner{};
  if (!GetWindowRect(frame, &outer) || !GetClientRect(frame, &inner)) return 0;
  const int borderX = (outer.right - outer.left) - inner.right, borderY = (outer.bottom - outer.top) - inner.bottom;
  int width = 0, height = 0;
  if (w.sw_scale_y < 0.99) {
    g_zoomScale = w.sw_scale_y;
    width = w.sc_width;
    height = w.sw_size[1];
  } else if (g_zoomScale > 0.0 && g_zoomScale < 0.99) {
    width = int(std::lround(w.sc_width * g_zoomScale));
    height = int(std::lround(w.sw_size[1] * g_zoomScale));
  }
  if (width <= 0 || height <= 0) return 0;
  (void)SetWindowPos(frame, nullptr, 0, 0, width + borderX, height + borderY, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

// The designer's save (Ctrl+Home in design mode): the console's geometry
// goes back into the skin it was read from.
void SaveShownMixerLayout(SctrlWindowEntry*) {
  if (!g_shown || !IsMixerProjectOpen(g_shown) || g_shown->skinFolder.empty()) return;
  std::string path = g_shown->skinFolder;
  if (path.back() != '/') path += '/';
  // The design lives only in the window until it is written: a skin folder
  // that cannot be written (or a full disk) is told, or the user would
  // close the console believing it kept.
  const std::string target = path + "mixer.ini";
  if (!SaveMixerLayout(g_shown->project, target)) {
    const std::string text = "The file\n" + target + "\ncannot be written!";
    (void)ShowMessageText(text.c_str(), 0);
  }
}

}  // namespace

int ApplyMixerSkin(ProjectMixer* m, const std::string& folder) {
  if (!m) return 0;
  m->window.sw_options |= SCTRL_OPT_MIXER_SKIN;
  if (!LoadSkinDescription(&m->window, folder.c_str(), "mixer.ini", WindowSectionTable, 1)) return 0;
  m->skinFolder = folder;
  for (auto& strip : m->strips) (void)LoadSkinDescription(strip.get(), folder.c_str(), "mixer.ini", StripSectionTable, 1);
  LayoutMixerStrips(m);
  return 1;
}

HWND OpenProjectMixerFrame(ProjektInfo* project, const std::string& skinFolder, HWND parent) {
  CloseMixerOfClosedProject();
  DestroyMixersOfClosedProjects();
  // The library's first start resets the layout: before the skin's layout
  // is read, not after, or the mixer built from it would be laid out by
  // the defaults afterwards (a single-strip skin's widths, its heights).
  if (!IsMixerWindowOpen()) InitSctrl(skinFolder.c_str());
  if (!GetProjectMixer(project)) {
    // The layout (section widths, the mixer's height) comes from the skin
    // before the mixer is built from it.
    ResetMixerLayout();
    (void)LoadSkinDescription(nullptr, skinFolder.c_str(), "mixer.ini", nullptr, 1);
  }
  ProjectMixer* m = CreateProjectMixer(project);
  if (!m) return nullptr;
  if (g_shown == m && g_mixerEntry.frame) return g_mixerEntry.frame;
  CloseProjectMixerFrame();
  InitSctrl(skinFolder.c_str());
  SctrlFreePictureList(&g_mixerEntry.pictures);
  RegisterSctrlWindow(&g_mixerEntry, 1, &m->window);
  SctrlInitPictureList(&g_mixerEntry.pictures, skinFolder.c_str());
  m->window.sw_pictures = &g_mixerEntry.pictures;
  g_mixerEntry.windowTable = WindowSectionTable;
  g_mixerEntry.stripTable = StripSectionTable;
  g_mixerEntry.onDestroy = OnDestroy;
  g_mixerEntry.onTimer = OnTimer;
  g_mixerEntry.onSaveLayout = SaveShownMixerLayout;
  g_mixerEntry.onKey = OnKey;
  g_mixerEntry.onSize = OnSize;
  g_mixerEntry.onZoomToggle = OnZoomToggle;
  g_mixerEntry.onDescribe = DescribeHovered;
  (void)ApplyMixerSkin(m, skinFolder);
  // An arrangement saved with its mixer's view shows it again; the saved
  // place only for the skin height it was saved with.
  RECT keptPlace{};
  if (!m->viewRestored) {
    m->viewRestored = true;
    MixerViewState kept;
    if (GetKeptMixerView(project, 0, &kept)) {
      (void)RestoreMixerViewState(project, 0);
      // A view saved scrolled (some strips out of view) comes back at the
      // width that showed it, the master and tail beside its columns.
      if (SctrlWindow& w = m->window; w.sw_visible_strips < w.sw_strip_count) {
        const int k = (GetMixerLayout().options2 & kLayoutTracksSingle) ? 1 : 2;
        const int columns = (w.sw_visible_strips + k - 1) / k;
        (void)FitMixerToWidth(m, w.sc_width - m->area.sc_width + columns * GetMixerLayout().track_width);
      }
      const int32_t* p = kept.placement;
      // Corners of a damaged record may lie further apart than a side
      // can be, or than a number holds: such a place is not one to open at.
      auto side = [](int32_t from, int32_t to) { return int64_t(to) - int64_t(from); };
      const int64_t width = side(p[7], p[9]), height = side(p[8], p[10]);
      if (kept.mixer_height == GetMixerLayout().mixer_height && width >= 1 && width <= kMaxKeptSide && height >= 1 &&
          height <= kMaxKeptSide) {
        keptPlace = RECT{p[7], p[8], p[9], p[10]};
        // A console kept zoomed opens at that scale, as its place was
        // sized for it (a damaged scale is no zoom).
        const double scale = kept.scale_y;
        if (std::isfinite(scale) && scale >= 0.01 && scale < 0.99) m->window.sw_scale_x = m->window.sw_scale_y = scale;
      }
    }
  }
  if (!g_hasPlace) PlaceFirstTime(&m->window, parent);
  HWND frame = CreateSctrlFrame(&m->window, true, false, "Mixer", parent);
  if (!frame) return nullptr;
  RECT client{};
  g_fittedWidth = GetClientRect(frame, &client) ? int(client.right - client.left) : -1;
  g_shown = m;
  // The place kept or left last is where the user had the frame: taken as
  // it is, not fitted again.
  g_programResize = true;
  if (keptPlace.right > keptPlace.left) {
    MoveWindow(frame, keptPlace.left, keptPlace.top, keptPlace.right - keptPlace.left, keptPlace.bottom - keptPlace.top,
               FALSE);
  } else if (g_hasPlace) {
    MoveWindow(frame, g_lastPlace.left, g_lastPlace.top, g_lastPlace.right - g_lastPlace.left,
               g_lastPlace.bottom - g_lastPlace.top, FALSE);
  } else if (RECT outer{}, inner{}; GetWindowRect(frame, &outer) && GetClientRect(frame, &inner)) {
    // A frame of its own place shows the whole console: the scaled skin
    // size is its client area, its borders around it (a frame made at the
    // skin's size would cut the console's bottom off, and the height the
    // user then gave it would read as a zoom).
    const SctrlWindow& w = m->window;
    const int width = int(w.sw_size[0] * w.sw_scale_x), height = int(w.sw_size[1] * w.sw_scale_y);
    if (width > 0 && height > 0)
      (void)SetWindowPos(frame, nullptr, 0, 0, width + (outer.right - outer.left) - inner.right,
                         height + (outer.bottom - outer.top) - inner.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  g_programResize = false;
  if (RECT client{}; GetClientRect(frame, &client)) g_fittedWidth = int(client.right - client.left);
  (void)SetTimer(frame, kFollowTimer, kFollowMs, nullptr);
  (void)SetTimer(frame, kMeterTimer, kMixerMeterTickMs, nullptr);
  ShowWindow(frame, SW_SHOW);
  return frame;
}

HWND ReloadMixerSkin(const std::string& skinFolder, HWND parent) {
  ProjektInfo* project = g_shown && IsMixerProjectOpen(g_shown) && IsMixerWindowOpen() ? g_shown->project : nullptr;
  // The view goes into the arrangement first; the new mixer takes it back
  // when it opens.
  if (project) SaveMixerViewState(project, 0);
  CloseProjectMixerFrame();
  DestroyAllProjectMixers();
  return project ? OpenProjectMixerFrame(project, skinFolder, parent) : nullptr;
}

void CloseProjectMixerFrame() {
  if (g_mixerEntry.frame && IsWindow(g_mixerEntry.frame)) DestroyWindow(g_mixerEntry.frame);
  g_mixerEntry.frame = nullptr;
  g_shown = nullptr;
}

HWND GetMixerFrame() { return g_mixerEntry.frame; }

void ResizeMixerFrameBy(HWND frame, int grow) {
  RECT r{};
  if (frame == nullptr || !GetWindowRect(frame, &r)) return;
  // The console's widths are drawn at its scale.
  if (frame == g_mixerEntry.frame && g_shown != nullptr) grow = int(std::lround(grow * g_shown->window.sw_scale_x));
  g_programResize = true;
  (void)SetWindowPos(frame, nullptr, 0, 0, std::max<int>(r.right - r.left + grow, 40), r.bottom - r.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  g_programResize = false;
  if (frame == g_mixerEntry.frame) {
    RECT client{};
    if (GetClientRect(frame, &client)) g_fittedWidth = int(client.right - client.left);
  }
}

bool CloseMixerOfClosedProject() {
  if (!g_shown || IsMixerProjectOpen(g_shown)) return false;
  CloseProjectMixerFrame();
  return true;
}

void CloseMixerFrameShowing(const ProjectMixer* mixer) {
  if (mixer == nullptr) return;
  if (g_shown == mixer) CloseProjectMixerFrame();
  // The mixer is about to go: its window must not stay registered after the
  // frame closed, since every skinned frame's message (the tools window's
  // too) looks through the registered windows.
  if (g_mixerEntry.window == &mixer->window) {
    UnregisterSctrlWindow(&g_mixerEntry);
    g_mixerEntry.window = nullptr;
  }
}

bool IsMixerWindowOpen() { return g_mixerEntry.frame != nullptr && IsWindow(g_mixerEntry.frame); }

ProjektInfo* GetShownMixerProject() { return g_shown && IsMixerWindowOpen() ? g_shown->project : nullptr; }

void ForgetMixerPlacement() { g_hasPlace = false; }

}  // namespace rx
