#include "shell/view/popup_builders.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/lists.h"
#include "engine/mixing/track_mix.h"
#include "engine/project/projects.h"
#include "platform/audio/wave.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/winapi.h"
#include "shell/document/device_commands.h"
#include "shell/menus/menu_commands.h"
#include "shell/services/project_view.h"
#include "shell/services/track_cursor.h"

namespace rx {
namespace {

constexpr int kMostDeviceItems = 128;
constexpr int kTextLimit = 256;

struct PopupContext {
  int context = -1;
  int channelMode = -1;
};
PopupContext& Context() {
  static PopupContext c;
  return c;
}

HWND OwnerWindow(CWnd* owner) {
  if (owner != nullptr && owner->GetSafeHwnd() != nullptr) return owner->GetSafeHwnd();
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->m_pMainWnd != nullptr ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
}

// A new column wherever the menu's item count reaches a multiple of 40.
UINT ColumnBreak(HMENU menu) {
  const int n = ::GetMenuItemCount(menu);
  return n > 0 && n % kItemsPerMenuColumn == 0 ? MF_MENUBARBREAK : 0u;
}

std::string DeviceName(int device) {
  audio::WaveCaps caps;
  return audio::WaveOutGetCaps(device, &caps) == 0 ? std::string(caps.name) : std::string();
}

// The first submenu of a named menu, filtered, made into a menu of its own
// (owned by the caller); null when there is none.
HMENU LoadPopup(const char* name) {
  if (name == nullptr) return nullptr;
  const ui::dlg::MenuResource* found = ui::dlg::FindMenuResource(name);
  if (found == nullptr || found->empty() || found->front().entries.empty()) return nullptr;
  ui::dlg::MenuResource popup = found->front().entries;
  RemoveUnusedMenuCommands(popup);
  return ui::dlg::MenuFromResource(popup, true);
}

}  // namespace

BOOL ShowPopupMenu(const char* menuName, int x, int y, UINT trackFlags, CWnd* owner) {
  HMENU menu = LoadPopup(menuName);
  if (menu == nullptr) return FALSE;
  if (x < 0) {
    POINT at{};
    (void)::GetCursorPos(&at);
    x = at.x;
    y = at.y;
  }
  (void)::TrackPopupMenu(menu, trackFlags, x, y, 0, OwnerWindow(owner), nullptr);
  ::DestroyMenu(menu);
  return TRUE;
}

int AppendMenuItems(HMENU target, HMENU source) {
  const int count = ::GetMenuItemCount(source);
  int copied = 0;
  for (int i = 0; i < count; ++i) {
    char text[kTextLimit] = {};
    (void)::GetMenuString(source, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    const UINT state = ::GetMenuState(source, static_cast<UINT>(i), MF_BYPOSITION);
    if (HMENU sub = ::GetSubMenu(source, i); sub != nullptr) {
      HMENU copy = ::CreatePopupMenu();
      (void)AppendMenuItems(copy, sub);
      (void)::AppendMenu(target, MF_POPUP | (state & (MF_GRAYED | MF_DISABLED)), reinterpret_cast<UINT_PTR>(copy), text);
    } else if ((state & MF_SEPARATOR) != 0) {
      (void)::AppendMenu(target, MF_SEPARATOR, 0, nullptr);
    } else {
      (void)::AppendMenu(target, MF_STRING | (state & (MF_CHECKED | MF_GRAYED | MF_DISABLED)),
                         ::GetMenuItemID(source, i), text);
    }
    ++copied;
  }
  return copied;
}

HMENU FindMenuWithCommand(HMENU menu, UINT id) {
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (HMENU sub = ::GetSubMenu(menu, i); sub != nullptr) {
      if (HMENU found = FindMenuWithCommand(sub, id)) return found;
    } else if (::GetMenuItemID(menu, i) == id) {
      return menu;
    }
  }
  return nullptr;
}

int AppendOutputDeviceItems(HMENU menu, const ProjektInfo*, uint32_t flags) {
  if (menu == nullptr) return 0;
  Context().channelMode = (flags & kDeviceListStereoSplit) != 0 ? 1 : -1;
  const bool channels = (flags & kDeviceListChannels) != 0;
  const int count = std::clamp(audio::WaveOutDeviceCount() * (channels ? 2 : 1), 0, kMostDeviceItems);
  for (int n = 0; n < count; ++n) {
    char text[kTextLimit];
    if (channels) {
      std::snprintf(text, sizeof text, "%2d%c.  %s", n / 2 + 1, n % 2 == 0 ? 'L' : 'R', DeviceName(n / 2).c_str());
    } else {
      std::snprintf(text, sizeof text, "%2d.  %s", 2 * n + 1, DeviceName(n).c_str());
    }
    (void)::AppendMenu(menu, MF_STRING | ColumnBreak(menu), kFirstOutputDeviceItem + static_cast<UINT>(n), text);
  }
  return count;
}

int AppendSubmixBusItems(HMENU menu, const ProjektInfo* project, int afterTrack, int checkedTrack) {
  if (menu == nullptr || project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  const SampleInfo* after = GetTrackByIndex(project, afterTrack);
  int buses = 0;
  while (GetBusTrackNumber(project, after, buses) >= 0) ++buses;
  if (buses == 0) return 0;
  // A separator when the buses fit into the current column, else they
  // start a column of their own.
  const int used = ::GetMenuItemCount(menu) % kItemsPerMenuColumn;
  bool newColumn = false;
  if (used + 1 + buses <= kItemsPerMenuColumn) {
    (void)::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  } else {
    newColumn = true;
  }
  for (int b = 0; b < buses && b < kMostDeviceItems; ++b) {
    const int index = GetBusTrackNumber(project, after, b);
    const SampleInfo* bus = GetTrackByIndex(project, index);
    char text[kTextLimit];
    if (bus != nullptr && bus->si_TrackName[0] != '\0') {
      std::snprintf(text, sizeof text, "%2d: %s", index + 1, bus->si_TrackName);
    } else {
      std::snprintf(text, sizeof text, "%2d: (Submix Bus %d)", index + 1, b + 1);
    }
    UINT flags = MF_STRING | (index == checkedTrack ? MF_CHECKED : 0u) | ColumnBreak(menu);
    if (newColumn) flags |= MF_MENUBARBREAK;
    newColumn = false;
    (void)::AppendMenu(menu, flags, kFirstSubmixBusItem + static_cast<UINT>(b), text);
  }
  return buses;
}

BOOL ShowOutputPopup(ProjektInfo* project, UINT trackFlags, POINT at, CWnd* owner, int track, int context,
                     uint32_t flags, const char* menuName) {
  Context().context = context;
  HMENU menu = menuName != nullptr ? LoadPopup(menuName) : ::CreatePopupMenu();
  if (menu == nullptr) return FALSE;
  uint32_t listFlags = flags;
  if (context < 0) listFlags |= kDeviceListMarkMaster;
  if ((flags & kOutputPopupNoLists) == 0) {
    (void)AppendOutputDeviceItems(menu, project, listFlags);
    if (context < 0 && project != nullptr) {
      // A track routed into a submix names the bus track it feeds.
      const SampleInfo* t = GetTrackByIndex(project, track);
      const int checked = t != nullptr && (t->si_TrackFlags & kBusToSubmix) != 0 ? t->si_OutputNumber : -1;
      (void)AppendSubmixBusItems(menu, project, track, checked);
    }
  }
  HWND window = OwnerWindow(owner);
  if ((flags & kOutputPopupScreenPoint) == 0 && project != nullptr) {
    if (HWND view = GetProjectViewWindow(project)) (void)::ClientToScreen(view, &at);
  }
  const BOOL shown = ::GetMenuItemCount(menu) > 0 ? TRUE : FALSE;
  if (shown) (void)::TrackPopupMenu(menu, trackFlags, at.x, at.y, 0, window, nullptr);
  ::DestroyMenu(menu);
  if (project != nullptr) (void)RefreshProjectWindow(project, 5);
  return shown;
}

int GetOutputPopupContext() { return Context().context; }
int GetOutputPopupChannelMode() { return Context().channelMode; }

}  // namespace rx
