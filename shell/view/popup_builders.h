#pragma once
// The context menus of a project window: the common popup path for named
// menu resources, and the pieces the popups are built from (a menu's items
// copied into another, the output devices and submix buses as generated
// items, the menu that holds a command), the output popup of a track. The
// commands the items carry are the document's (34000 + n an output
// device, 36400 + n a submix bus); a new column starts every 40 items.
//
// User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

class CWnd;

namespace rx {

inline constexpr UINT kFirstOutputDeviceItem = 34000;
inline constexpr UINT kFirstSubmixBusItem = 36400;
inline constexpr int kItemsPerMenuColumn = 40;
// The menu of a window's time fields.
inline constexpr const char* kTimeFieldMenu = "POPUP_TIMEEDIT";
// Output-device list flags.
inline constexpr uint32_t kDeviceListStereoSplit = 0x8;     // the popup's channel mode is kept as 1
inline constexpr uint32_t kDeviceListMarkMaster = 0x10;     // the stereo master's device is marked
inline constexpr uint32_t kDeviceListChannels = 0x20;       // one item per channel (L and R)
// What follows the stereo master's device (kDeviceListMarkMaster, the
// active arrangement only).
inline constexpr const char* kStereoMasterMark = " \t(Stereo Master)";
// Output popup flags.
inline constexpr uint32_t kOutputPopupScreenPoint = 0x2;    // the point is in screen coordinates already
inline constexpr uint32_t kOutputPopupNoLists = 0x4;        // only the named menu's items

// Loads the named menu, takes its first submenu, removes the commands this
// program does not offer and tracks it at the screen point (x < 0: the
// cursor's position) for `owner` (null: the main frame). FALSE for a menu
// that does not exist or has no submenu.
BOOL ShowPopupMenu(const char* menuName, int x, int y, UINT trackFlags, CWnd* owner);
// Copies every item of `source` into `target` (submenus as copies,
// separators, ids and texts). The number of items copied.
int AppendMenuItems(HMENU target, HMENU source);
// The menu or submenu (depth first) that holds command `id`, null when none.
[[nodiscard]] HMENU FindMenuWithCommand(HMENU menu, UINT id);

// One item per output device ("%2d.  name", numbered 1, 3, 5 ... by the
// device's first channel), or with kDeviceListChannels one per channel
// ("%2dL.  name", "%2dR.  name"), at most 128 items. The number added.
int AppendOutputDeviceItems(HMENU menu, const ProjektInfo* project, uint32_t flags);
// The submix buses after track `afterTrack` of an arrangement ("%2d: name",
// "%2d: (Submix Bus %d)" for one without a name), after a separator when
// they fit into the current column; the item of bus track `checkedTrack`
// checked. The number of bus items added.
int AppendSubmixBusItems(HMENU menu, const ProjektInfo* project, int afterTrack, int checkedTrack);

// The output popup of track `track`: the named menu (or an empty one), then
// unless kOutputPopupNoLists the output devices and, for an arrangement's
// track (a negative context), its submix buses, the track's choice checked
// and what cannot be chosen now greyed. A named menu without items of its
// own gives the lists alone. The context and the channel mode stay for the
// commands. FALSE when nothing could be shown.
BOOL ShowOutputPopup(ProjektInfo* project, UINT trackFlags, POINT at, CWnd* owner, int track, int context,
                     uint32_t flags, const char* menuName);
// The same popup's menu, made and not shown (the caller destroys it); null
// when the named menu does not exist.
[[nodiscard]] HMENU MakeOutputPopup(ProjektInfo* project, int track, int context, uint32_t flags, const char* menuName);
[[nodiscard]] int GetOutputPopupContext();
[[nodiscard]] int GetOutputPopupChannelMode();

// The program's own menus of the track headers and the snapshot buttons
// (a language module's menus of the same names come first). Added to the
// program's resources on the first popup; a menu of that name already
// there stays.
inline constexpr const char* kRecordMenu = "POPUP_TRACKRECORD";
inline constexpr const char* kRecordFormatMenu = "POPUP_TRACKRECORD2";
inline constexpr const char* kTrackTypeMenu = "POPUP_TRACKTYPE";
inline constexpr const char* kSnapshotMenu = "POPUP_SNAPSHOT_VIP";
// A track's output menu: the program's has no items of its own, so the
// output devices and the buses stand alone in it.
inline constexpr const char* kTrackOutputMenu = "POPUP_TRACKOUTPUT";
// The console strip's mute and solo switches' menus: as the output menu,
// the routing lists alone.
inline constexpr const char* kTrackMuteMenu = "POPUP_TRACKMUTE";
inline constexpr const char* kTrackSoloMenu = "POPUP_TRACKSOLO";
// The console master's output menu: "Inactive" (never enabled) and a
// separator above the output devices.
inline constexpr const char* kMasterOutputMenu = "POPUP_MIXMASTER";
inline constexpr UINT kCmdMasterInactive = 33869;
void AddViewPopupMenus();

// The master's output popup at the screen point `at`: the menu's own items
// (none when no module has the menu), then the output devices, the one the
// master plays on checked and, while playing, those no unit has open
// greyed. A device chosen becomes the master's (SetMasterOutputDevice,
// the program's play device). The chosen device, -1 for none.
int TrackMasterOutputPopup(ProjektInfo* project, UINT trackFlags, POINT at, CWnd* owner);

inline constexpr UINT kFirstInputDeviceItem = 34130;
// The input switch and input reset items of the record popup.
inline constexpr UINT kCmdTrackInputMark = 39696, kCmdResetTrackInput = 42245;
// Record popup flags.
inline constexpr uint32_t kRecordPopupKindFlag = 0x1;    // popup kind 56; no 33531, 33532
inline constexpr uint32_t kRecordPopupInputItems = 0x8;  // keeps 39696 and 42245
// Popup kinds the shared command handlers read.
inline constexpr int kPopupKindTrackType = 38;
inline constexpr int kPopupKindRecord = 56;
inline constexpr int kPopupKindTrackSnapshot = 19;
inline constexpr int kPopupKindViewSnapshot = 20;

// The record popup of track `track`: its main items (39696 and 42245 only
// with kRecordPopupInputItems), one item per input device ("%2d.  name",
// 34130 + n, a new column every 40), a separator and the record formats
// (33370 "Stereo", 33369 "Mono", 33371 "Left", 33372 "Right"). `at` is a
// point of the project's window, (0, 0) the cursor's position. FALSE when
// nothing could be shown.
BOOL ShowRecordPopup(ProjektInfo* project, int track, UINT trackFlags, POINT at, CWnd* owner, uint32_t flags);
// The track-type popup of the project's current track at the cursor's
// position, trimmed for the window it opens from (TrimTrackTypeMenu).
// FALSE without a current track.
inline constexpr int kTrackTypeInArrangement = 0, kTrackTypeInMixer = 1;
BOOL ShowTrackTypePopup(ProjektInfo* project, UINT trackFlags, CWnd* owner, int windowKind = kTrackTypeInArrangement);
// The arrangement (window kind 0 or 7) offers no mixer-strip items (34407,
// 34408); any other window, the console's strip, no fold and size items
// (34405, 33748, 33750, 33751).
void TrimTrackTypeMenu(HMENU menu, int windowKind);
// The snapshot menu of slot `slot` of the track-state (kind 19) or view
// (kind 20) snapshots at the cursor's position; the options checked from
// the restore-option words; a view snapshot offers no track options. The
// kind and slot stay for the menu's commands.
BOOL ShowSnapshotPopup(ProjektInfo* project, int kind, int slot, CWnd* owner);

// The marker menu of a window's marker bar and rulers: its own items, then
// (when the project has markers) a separator and one item per marker, the
// first 100 ("position  Marker: name", a CD marker by its index, a punch
// marker by its kind), ids 34300 + n, which jump to the marker.
inline constexpr const char* kLocatorMenu = "POPUP_LOCATOR";
inline constexpr UINT kFirstMarkerItem = 34300;
inline constexpr int kMostMarkerItems = 100;
// The snapping and grid menu of the grid button and the rulers' lower half.
inline constexpr const char* kGridMenu = "POPUP_GRID";
// A pane's zoom menus: the position's (by project kind) and the values'.
inline constexpr const char* kHorizontalVirtualMenu = "POPUP_HORIZONTAL_VIRTUAL";
inline constexpr const char* kHorizontalPhysicalMenu = "POPUP_HORIZONTAL_PHYSICAL";
inline constexpr const char* kVerticalMenu = "POPUP_VERTICAL";
// The locator popup's menu, made and not shown (the caller destroys it);
// null when the menu does not exist.
[[nodiscard]] HMENU MakeLocatorPopup(const ProjektInfo* project);
// The locator popup for pane `pane` at a point of the project's window
// ((0, 0) the cursor's position), owned by that window; nothing while a
// modal state runs. The pane stays for the marker commands.
BOOL ShowLocatorPopup(ProjektInfo* project, POINT at, int pane);
[[nodiscard]] int GetLocatorPopupPane();
// Code 3 to 5: pane code - 3 becomes active and shows its position menu;
// code 0 to 2: that pane becomes active and shows its value menu. Owned by
// the project's window. FALSE for another code or a menu not there.
BOOL ShowPaneZoomPopup(ProjektInfo* project, POINT at, int code);
// The named menu at a point of the project's window ((0, 0) the cursor's
// position). FALSE for a menu that is not there.
// Without a name the video's menu over the video strip and its headers,
// elsewhere the project's own menu: POPUPMENUV for an arrangement,
// POPUP_PHYSICAL for a wave project.
BOOL ShowAreaPopup(ProjektInfo* project, POINT at, const char* menuName, UINT trackFlags);
// The menu of the video strip: the picture's size in the video window and
// the strip's height.
inline constexpr const char* kVideoMenu = "POPUP_VIDEO";

// The menus a right click on the lanes opens (the program's own items;
// POPUP_PHYSICAL, a wave project's, comes from the language module).
inline constexpr const char* kProjectMenu = "POPUP_PROJECT";
inline constexpr const char* kTrackMenu = "POPUP_TRACK";
inline constexpr const char* kObjectMenu = "POPUP_OBJECT";
inline constexpr const char* kCrossfadeMenu = "POPUP_CROSSFADE";
inline constexpr const char* kModeMenu = "POPUPMENUV";
inline constexpr const char* kPhysicalMenu = "POPUP_PHYSICAL";
// Away from the tracks: POPUP_VIDEO over the video strip while the window
// shows one, else POPUP_PROJECT (an arrangement) or POPUP_PHYSICAL.
// Nothing while a modal state runs. FALSE when nothing was shown.
BOOL ShowProjectPopup(ProjektInfo* project, POINT at);
// On a track: unless playback runs, the range becomes the empty range at
// the position under the point first; then POPUP_TRACK (an arrangement)
// or POPUP_PHYSICAL. Nothing while a modal state runs.
BOOL ShowTrackPopup(ProjektInfo* project, POINT at);
// On a track of an arrangement holding the selected object: the pane
// under the point becomes active; POPUP_CROSSFADE where an object's
// crossfade or fade lies within 2 pixels of the point (the object and
// its start kept for the curve commands), else POPUP_OBJECT (a wave
// project: POPUP_PHYSICAL). Nothing while a modal state runs.
BOOL ShowObjectPopup(ProjektInfo* project, POINT at, PlayListEntry* selected);
// What the last object popup was opened on: the object whose crossfade
// lay under the point (null none) and its start; the selected object.
struct ObjectPopupContext {
  PlayListEntry* crossfadeObject = nullptr;
  int64_t crossfadeStart = 0;
  PlayListEntry* selected = nullptr;
};
[[nodiscard]] ObjectPopupContext GetObjectPopupContext();

}  // namespace rx
