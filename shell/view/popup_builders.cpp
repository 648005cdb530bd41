/*
 * Builds the context menus of a project window and runs them. A builder takes a named menu through
 * LoadPopup, which registers the program's own menus first and hands out a private copy; it then
 * removes items that do not apply, appends device, bus or marker lists, and shows and destroys the
 * menu, mostly through Track. List items carry a base id plus their index, so the order of a list
 * is part of its meaning. What a command needs beyond its id is stored in two static structs
 * before the menu opens and stays there afterwards.
 */
#include "shell/view/popup_builders.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/core/lists.h"
#include "engine/mixing/master_outputs.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/object_mouse.h"
#include "engine/project/viewmap.h"
#include "engine/services/project_engine.h"
#include "engine/project/projects.h"
#include "engine/recording/punch_markers.h"
#include "engine/services/cd_markers.h"
#include "engine/project/project_io.h"
#include "io/services/surround_transition_menu.h"
#include "platform/audio/wave.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/winapi.h"
#include "engine/core/time_units.h"
#include "shell/document/device_commands.h"
#include "shell/document/popup_commands.h"
#include "shell/menus/menu_commands.h"
#include "shell/menus/shortcut_lists.h"
#include "shell/services/project_view.h"
#include "engine/core/runtime.h"
#include "shell/services/track_cursor.h"
#include "shell/view/caption_status.h"
#include "shell/view/lane_tooltips.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/project_window.h"
#include "shell/view/video_range.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

// Caps the device lists and the bus list, so the ids of one list run at most from its base to base
// + 127.
constexpr int kMostDeviceItems = 128;
// Size of a label buffer: snprintf cuts a longer device, bus or marker name to 255 characters plus
// the terminator.
constexpr int kTextLimit = 256;

// The fields have different writers: context comes from ShowOutputPopup, channelMode from
// AppendOutputDeviceItems and locatorPane from ShowLocatorPopup. Nothing resets them when a popup
// closes, so a getter gives the value of the last popup that wrote its field, which need not be
// the last popup shown.
struct PopupContext {
  int context = -1;
  int channelMode = -1;
  int locatorPane = 0;
};
// One instance for all projects, built on first use; opening a popup for another project
// overwrites it.
PopupContext& Context() {
  static PopupContext c;
  return c;
}
// ShowObjectPopup replaces this struct as a whole at each run that passes its first checks;
// GetObjectPopupContext hands it out.
ObjectPopupContext& ObjectContext() {
  static ObjectPopupContext c;
  return c;
}

// The window that gets the menu's commands: the owner if it has a window handle, else the
// program's main window. The result is null when there is neither.
HWND OwnerWindow(CWnd* owner) {
  if (owner != nullptr && owner->GetSafeHwnd() != nullptr) return owner->GetSafeHwnd();
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->m_pMainWnd != nullptr ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
}

// A new column wherever the menu's item count reaches a multiple of 40.
UINT ColumnBreak(HMENU menu) {
  // Separators and the menu's own items count too, not just list entries. With 39 items there the
  // next one stays in the column; with 40 it opens the second. An empty menu, or a count of -1 for
  // a bad handle, gives no break.
  const int n = ::GetMenuItemCount(menu);
  return n > 0 && n % kItemsPerMenuColumn == 0 ? MF_MENUBARBREAK : 0u;
}

// A failed query gives an empty name rather than dropping the device: the list entry must stay,
// because its position tells which device it is.
std::string DeviceName(int device) {
  audio::WaveCaps caps;
  return audio::WaveOutGetCaps(device, &caps) == 0 ? std::string(caps.name) : std::string();
}

// The first submenu of a named menu, filtered, made into a menu of its own
// (owned by the caller); null when there is none.
HMENU LoadPopup(const char* name) {
  // Null means no name, an unknown menu, or a menu whose first popup has no entries. Callers that
  // want an empty menu in that last case have to create it themselves, as MakeOutputPopup does.
  if (name == nullptr) return nullptr;
  // Has to come before the lookup, or the first popup of a run would not find the program's own
  // menus.
  AddViewPopupMenus();
  const ui::dlg::MenuResource* found = ui::dlg::FindMenuResource(name);
  if (found == nullptr || found->empty() || found->front().entries.empty()) return nullptr;
  // A copy of the entries: the filter below takes items out of it, and the registered resource has
  // to keep them for the next popup.
  ui::dlg::MenuResource popup = found->front().entries;
  RemoveUnusedMenuCommands(popup);
  // The labels name the keys of the table in force, as the menu bar's do:
  // a stored key text may name a key that runs another command.
  HMENU menu = ui::dlg::MenuFromResource(popup, true);
  UpdatePopupShortcuts(menu);
  return menu;
}

// The screen point of a point of the project's window; (0, 0) and a
// project without a window give the cursor's position.
POINT ScreenPoint(const ProjektInfo* project, POINT at) {
  // A null project is the callers' way to ask for the cursor, as ShowTrackTypePopup and
  // ShowSnapshotPopup do.
  HWND view = project != nullptr ? GetProjectViewWindow(project) : nullptr;
  // The point (0, 0) doubles as "no point given", so a click on the window's very first pixel is
  // placed by the cursor as well.
  if ((at.x == 0 && at.y == 0) || view == nullptr) {
    (void)::GetCursorPos(&at);
    return at;
  }
  (void)::ClientToScreen(view, &at);
  return at;
}

// Takes over the menu: it is destroyed here whether it was shown or not, so the caller must not
// use the handle again. TRUE says that the menu had items and was shown, not that something was
// chosen.
BOOL Track(HMENU menu, UINT trackFlags, POINT screen, CWnd* owner) {
  // Read before DestroyMenu, after which the handle has no count any more.
  const BOOL shown = ::GetMenuItemCount(menu) > 0 ? TRUE : FALSE;
  if (shown) (void)::TrackPopupMenu(menu, trackFlags, screen.x, screen.y, 0, OwnerWindow(owner), nullptr);
  ::DestroyMenu(menu);
  return shown;
}

// An id that is not in the menu is left alone by CheckMenuItem, so callers may pass ids that were
// deleted before.
void Check(HMENU menu, UINT id, bool on) { (void)::CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); }

// The routing items of a track's popup by the document's own rule: the
// track's device or bus checked, what cannot be chosen now greyed.
void MarkRoutingChoices(HMENU menu, ProjektInfo* project) {
  // Stands in for the command object a menu update would pass: it keeps the check state the rule
  // reports and swallows the rest. Whether the item is enabled comes from the rule's return value,
  // not from Enable.
  struct Probe : CCmdUI {
    int check = 0;
    void Enable(BOOL) override {}
    void SetCheck(int on) override { check = on; }
    void SetRadio(BOOL) override {}
    void SetText(const char*) override {}
  };
  // Walks the top level of the menu, where the device and bus lists are appended; items inside
  // submenus are not visited.
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    const UINT id = ::GetMenuItemID(menu, i);
    const bool routing = (id >= kCmdOutputDeviceFirst && id <= kCmdOutputDeviceLast) ||
                         (id >= kCmdBusFirst && id <= kCmdBusLast);
    // Items outside the two id ranges, such as those a named menu brings along, keep the state
    // they were loaded with.
    if (!routing) continue;
    Probe probe;
    probe.m_nID = id;
    // The probe's id is set first because the rule gets the probe along with the id; afterwards
    // probe.check holds what the rule set, or 0 if it set nothing.
    const bool enabled = DeviceListCommandRule(project, id, &probe);
    Check(menu, id, probe.check != 0);
    (void)::EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  }
}

}  // namespace

// Registers the program's own version of each popup by name. It runs its body once: LoadPopup
// calls it for every popup, and the flag turns the later calls into a plain return.
void AddViewPopupMenus() {
  using ui::dlg::MenuCommand;
  using ui::dlg::MenuPopup;
  using ui::dlg::MenuSeparator;
  static bool added = false;
  if (added) return;
  added = true;
  ui::dlg::ResourceModule& program = ui::dlg::ProgramModule();
  const auto add = [&](const char* name, ui::dlg::MenuResource menu) {
    // A menu of that name already in the program's module is kept, and the one built here is
    // dropped.
    if (program.FindMenu(name) == nullptr) program.AddMenu(name, std::move(menu));
  };
  // The closing separator divides these items from the input devices ShowRecordPopup appends.
  // Without kRecordPopupInputItems both commands are deleted there, and the separator goes with
  // them.
  add(kRecordMenu, {MenuPopup("Record", {MenuCommand(kCmdTrackInputMark, "&Input switch"),
                                         MenuCommand(kCmdResetTrackInput, "&Reset input"), MenuSeparator()})});
  // ShowRecordPopup repeats these four ids and labels as its fallback, so a change here has to be
  // made there too.
  add(kRecordFormatMenu, {MenuPopup("Format", {MenuCommand(33370, "Stereo"), MenuCommand(33369, "Mono"),
                                               MenuCommand(33371, "Left"), MenuCommand(33372, "Right")})});
  // The header's button keeps the fold and size items, the console's strip
  // the mixer items (ShowTrackTypePopup takes out the others' items).
  add(kTrackTypeMenu,
      {MenuPopup("Tracktype",
                 {MenuCommand(34405, "&Fold track"), MenuCommand(33748, "Minimize Track"),
                  MenuCommand(33750, "Maximize Track"), MenuCommand(33751, "Minimize none"), MenuSeparator(),
                  MenuCommand(34407, "&Hide in the mixer"), MenuCommand(34408, "Re&build the mixer strip"),
                  MenuPopup("Track Properties",
                            {MenuCommand(33819, "Mute"), MenuCommand(33820, "Solo"), MenuCommand(33827, "Solo-exklusiv"),
                             MenuCommand(33821, "Record"), MenuCommand(33818, "Lock"), MenuSeparator(),
                             MenuCommand(33823, "Volume Curve active"), MenuCommand(33822, "Panorama Curve active"),
                             MenuSeparator(), MenuCommand(33830, "Submix Bus"), MenuCommand(33831, "AUX Bus")}),
                  MenuPopup("Insert/Delete Tracks",
                            {MenuCommand(33283, "Insert empty Track(s)"), MenuCommand(33832, "New Submix Bus"),
                             MenuCommand(33833, "New AUX Bus"), MenuSeparator(),
                             MenuCommand(33284, "&Delete Track(s)")}),
                  MenuPopup("Track Effects",
                            {MenuCommand(33882, "Copy Track Effect Settings"),
                             MenuCommand(33883, "Paste Track Effect Settings"),
                             MenuCommand(33887, "Reset Track Effect Settings"), MenuSeparator(),
                             MenuCommand(33934, "Track Dynamics..."), MenuCommand(33936, "Track Delay/Reverb..."),
                             MenuCommand(33932, "Track EQ..."), MenuCommand(33881, "Track Sound FX..."),
                             MenuCommand(33437, "Track Plugins...")}),
                  MenuCommand(33352, "Track Information..."), MenuSeparator(), MenuCommand(39748, "Track Freeze"),
                  MenuCommand(39749, "Track Unfreeze")})});
  // The routing items are all the track's output menu holds here; a
  // language module may put its own above them.
  add(kTrackOutputMenu, {MenuPopup("Output", {})});
  // The console's mute and solo switches route the track as its output
  // button does: their menus hold nothing of their own either.
  add(kTrackMuteMenu, {MenuPopup("Mute", {})});
  // Registered with no entries on purpose: LoadPopup gives null for it, and MakeOutputPopup then
  // sees that the name exists and starts from an empty menu.
  add(kTrackSoloMenu, {MenuPopup("Solo", {})});
  // TrackMasterOutputPopup greys the "Inactive" item and appends the device list below the
  // separator.
  add(kMasterOutputMenu, {MenuPopup("Master", {MenuCommand(kCmdMasterInactive, "Inactive"), MenuSeparator()})});
  // MakeLocatorPopup adds its own separator and the project's markers below these entries, so the
  // menu must not end in a separator here.
  add(kLocatorMenu,
      {MenuPopup("Locator", {MenuCommand(33150, "&Set track marker"), MenuCommand(33160, "Set &pause marker"),
                             MenuSeparator(), MenuCommand(39693, "Set track marker automatically\tCtrl+M"),
                             MenuCommand(33156, "Set track marker to object edges"), MenuSeparator(),
                             MenuCommand(33155, "Remove &marker\tDel"), MenuCommand(33585, "&Remove all markers\tCtrl+Del"),
                             MenuSeparator(), MenuCommand(33382, "CD track list..."), MenuSeparator(),
                             MenuPopup("Units of measurement",
                                       {MenuCommand(32884, "&Samples"), MenuCommand(32885, "&Milliseconds"),
                                        MenuCommand(33673, "Hours/Min/Sec"), MenuCommand(33152, "&CD frames")})})});
  // ShowPaneZoomPopup takes this menu for projects of any kind but kProjektWave; those get
  // kHorizontalPhysicalMenu. Some ids stand in both under other labels: 32775 is "Zoom whole
  // object" here and "Whole project" there.
  add(kHorizontalVirtualMenu,
      {MenuPopup("Horizontal", {MenuCommand(32978, "Track marker left"), MenuCommand(32979, "Track marker right"),
                                MenuSeparator(), MenuCommand(32976, "Object edge left"),
                                MenuCommand(32977, "Object edge right"), MenuSeparator(),
                                MenuCommand(32775, "Zoom whole object"), MenuSeparator(),
                                MenuCommand(33145, "Zoom field 1s"), MenuCommand(33146, "Zoom field 10 s"),
                                MenuCommand(33147, "Zoom field 60 s"), MenuCommand(33948, "Zoom field 4 min"),
                                MenuCommand(33148, "Zoom field 10 min"), MenuSeparator(),
                                MenuCommand(33181, "Zoom in wave shape"), MenuCommand(33182, "Zoom out wave shape")})});
  // The language module's menus of these names come first; the program's
  // own give the same choices in plain words.
  add(kHorizontalPhysicalMenu,
      {MenuPopup("Horizontal", {MenuCommand(32775, "Whole project"), MenuCommand(32773, "Range as section"),
                                MenuSeparator(), MenuCommand(32978, "Marker left"),
                                MenuCommand(32979, "Marker right"), MenuSeparator(),
                                MenuCommand(33145, "Zoom field 1s"), MenuCommand(33146, "Zoom field 10 s"),
                                MenuCommand(33147, "Zoom field 60 s"), MenuCommand(33948, "Zoom field 4 min"),
                                MenuCommand(33148, "Zoom field 10 min")})});
  // Shown by ShowPaneZoomPopup for the codes 0 to 2, for all project kinds alike.
  add(kVerticalMenu,
      {MenuPopup("Vertical", {MenuCommand(32794, "Zoom in vertically"), MenuCommand(32797, "All values"),
                              MenuCommand(32795, "Range as section"), MenuCommand(33866, "Zoom to 0 dB"),
                              MenuSeparator(), MenuCommand(32790, "To the top"), MenuCommand(32792, "Half up"),
                              MenuCommand(32798, "Half down"), MenuCommand(32800, "To the bottom")})});
  add(kGridMenu, {MenuPopup("Grid", {MenuCommand(33048, "&Snap on/off"), MenuSeparator(),
                                     MenuCommand(33978, "Snap to &object edges"),
                                     MenuCommand(33979, "&Grid from the range"), MenuCommand(33980, "Snap to &beats"),
                                     MenuCommand(33981, "Snap to CD &frames"), MenuSeparator(),
                                     MenuCommand(33927, "Grid and raster &settings...")})});
  // ShowProjectPopup uses this for kProjektVirtual projects; other kinds get kPhysicalMenu.
  add(kProjectMenu, {MenuPopup("Project", {MenuCommand(32968, "&Undo\tCtrl+z"), MenuCommand(32969, "&Redo\tCtrl+a"),
                                           MenuSeparator(), MenuCommand(33159, "Set auto pause length...")})});
  // ShowTrackPopup moves the project's range to the clicked position before it opens this menu,
  // unless playback runs or the click hits no pane.
  add(kTrackMenu, {MenuPopup("Track", {MenuCommand(32968, "&Undo\tCtrl+z"), MenuCommand(32969, "&Redo\tCtrl+a"),
                                       MenuSeparator(), MenuCommand(32814, "I&nsert"), MenuSeparator(),
                                       MenuCommand(39693, "Set track marker automatically\tCtrl+M"),
                                       MenuCommand(33156, "Set track marker to object edges"),
                                       MenuCommand(33755, "Split objects at marker positions\tCtrl+T")})});
  // ShowObjectPopup starts from this menu for a kProjektVirtual project without kPiWaveView, and
  // swaps it for kCrossfadeMenu when the click falls on an object's start.
  add(kObjectMenu,
      {MenuPopup("Object", {MenuCommand(32968, "&Undo\tCtrl+Z"), MenuCommand(32969, "&Redo\tCtrl+A"), MenuSeparator(),
                            MenuCommand(32942, "Split\tT"), MenuCommand(32811, "C&ut"), MenuCommand(32810, "C&opy"),
                            MenuCommand(32814, "I&nsert"), MenuCommand(32819, "&Delete\tDel"),
                            MenuCommand(33538, "Split stereo channels"), MenuSeparator(),
                            MenuCommand(33266, "Normalize &object volume\tN"), MenuCommand(33197, "Remove DC &offset"),
                            MenuSeparator(), MenuCommand(33277, "Acoustics &simulator..."),
                            MenuCommand(33368, "DirectX plug-Ins..."), MenuCommand(34461, "&Pan settings..."), MenuCommand(32918, "&Resampling/Timestretching..."),
                            MenuCommand(42024, "Spectral Cleaning..."), MenuCommand(33195, "Edit in &melodrom"),
                            MenuSeparator(), MenuCommand(33172, "Apply all real-time effects")})});
  // Id 42027 marks the "Surround transitions" submenu: ShowObjectPopup searches for it to find the
  // menu that FillCrossfadeCurveMenu gets. It has to stay in that submenu and must not appear
  // earlier in the menu.
  add(kCrossfadeMenu,
      {MenuPopup("Crossfade", {MenuCommand(39778, "Linear crossfade"),
                               MenuCommand(39779, "Exp. (fade out slowly first, and then fast)"),
                               MenuCommand(39780, "Log. (fade out fast first, and then slowly)"), MenuSeparator(),
                               MenuPopup("Surround transitions",
                                         {MenuCommand(42027, "None"), MenuCommand(42040, "None (reset crossfade)"),
                                          MenuCommand(42044, "Apply to all other"), MenuSeparator()})})});
  // A wave project's lane menu; the language module's comes first.
  add(kPhysicalMenu, {MenuPopup("Wave", {MenuCommand(32968, "&Undo\tCtrl+z"), MenuCommand(32969, "&Redo\tCtrl+a"),
                                         MenuSeparator(), MenuCommand(32811, "C&ut"), MenuCommand(32810, "C&opy"),
                                         MenuCommand(32814, "I&nsert"), MenuCommand(32819, "&Delete\tDel")})});
  // Chosen by position: ShowAreaPopup opens it over the video area and ShowProjectPopup over the
  // video strip, whatever the project's kind.
  add(kVideoMenu, {MenuPopup("Video", {MenuCommand(33897, "Original video size"), MenuCommand(33900, "Double video size"),
                                       MenuCommand(33898, "Half video size"), MenuCommand(33899, "Quarter video size"),
                                       MenuSeparator(), MenuCommand(32972, "Media link..."),
                                       MenuPopup("Video height", {MenuCommand(33219, "&25 Pixel"),
                                                                  MenuCommand(33220, "&50 Pixel"),
                                                                  MenuCommand(33221, "&100 Pixel"),
                                                                  MenuCommand(33222, "2&00 Pixel")})})});
  // The default of ShowAreaPopup for a kProjektVirtual project when the caller names no menu and
  // the point is outside the video area.
  add(kModeMenu, {MenuPopup("Mode", {MenuCommand(33009, "Right mouse key"), MenuSeparator(),
                                     MenuCommand(33011, "Object mode"), MenuCommand(33010, "Field mode"),
                                     MenuCommand(33012, "Volume mode"), MenuCommand(33013, "Object/Volume"),
                                     MenuCommand(33137, "Draw Volume"), MenuCommand(33139, "Draw Panorama")})});
  // The eight option items from 39733 on get their check marks in ShowSnapshotPopup, whose table
  // pairs the ids with bits; a new option needs an entry there as well. The three between the
  // second and third separator are deleted for view snapshots.
  add(kSnapshotMenu,
      {MenuPopup("Snapshot", {MenuCommand(39710, "&Load Snapshot"), MenuCommand(39711, "&Save Snapshot"),
                              MenuCommand(39712, "&Delete Snapshot"), MenuSeparator(),
                              MenuCommand(39733, "Restore &mute and solo"), MenuCommand(39735, "Restore &record arm"),
                              MenuCommand(39736, "Restore loc&k"), MenuSeparator(),
                              MenuCommand(39738, "Section &width"), MenuCommand(39737, "Section &position"),
                              MenuCommand(39740, "&Number of visible tracks"),
                              MenuCommand(39739, "Visible &track range"), MenuCommand(42328, "&Value range")})});
}

// Puts the menu together from top to bottom: the input items if the flags ask for them, the input
// devices, a separator, then the formats. A null project or a track index that does not exist
// shows nothing.
BOOL ShowRecordPopup(ProjektInfo* project, int track, UINT trackFlags, POINT at, CWnd* owner, uint32_t flags) {
  if (project == nullptr || GetTrackByIndex(project, track) == nullptr) return FALSE;
  HMENU menu = LoadPopup(kRecordMenu);
  // Without a named menu the popup still offers devices and formats, so an empty one takes its
  // place.
  if (menu == nullptr) menu = ::CreatePopupMenu();
  if ((flags & kRecordPopupInputItems) == 0) {
    (void)::DeleteMenu(menu, kCmdTrackInputMark, MF_BYCOMMAND);
    (void)::DeleteMenu(menu, kCmdResetTrackInput, MF_BYCOMMAND);
    // What the removed items leave: no separator opens the menu.
    while (::GetMenuItemCount(menu) > 0 && (::GetMenuState(menu, 0, MF_BYPOSITION) & MF_SEPARATOR) != 0) {
      (void)::DeleteMenu(menu, 0, MF_BYPOSITION);
    }
  }
  // A negative count becomes 0 and gives no device items; more than 128 devices are cut off at the
  // end.
  const int devices = std::clamp(audio::WaveInDeviceCount(), 0, kMostDeviceItems);
  for (int n = 0; n < devices; ++n) {
    audio::WaveCaps caps;
    // The name is blank if the query fails, but the item is still appended, since its id has to
    // stay in step with the device index. Device 2 reads " 3.  name" and has the id
    // kFirstInputDeviceItem + 2.
    const std::string name = audio::WaveInGetCaps(n, &caps) == 0 ? std::string(caps.name) : std::string();
    char text[kTextLimit];
    std::snprintf(text, sizeof text, "%2d.  %s", n + 1, name.c_str());
    (void)::AppendMenu(menu, MF_STRING | ColumnBreak(menu), kFirstInputDeviceItem + static_cast<UINT>(n), text);
  }
  (void)::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  // The format items are copied into the popup rather than moved, so the loaded menu remains this
  // function's to destroy.
  if (HMENU format = LoadPopup(kRecordFormatMenu)) {
    // The program's own format menu has neither of these ids, so the deletions matter for a menu
    // of that name from another module. DeleteMenu leaves a menu without the id unchanged.
    if ((flags & kRecordPopupKindFlag) != 0) {
      (void)::DeleteMenu(format, 33531, MF_BYCOMMAND);
      (void)::DeleteMenu(format, 33532, MF_BYCOMMAND);
    }
    (void)AppendMenuItems(menu, format);
    ::DestroyMenu(format);
  } else {
    const std::pair<UINT, const char*> fixed[] = {{33370, "Stereo"}, {33369, "Mono"}, {33371, "Left"}, {33372, "Right"}};
    for (const auto& [id, text] : fixed) (void)::AppendMenu(menu, MF_STRING, id, text);
  }
  // Recorded before the menu runs, so that kind and track are in place when the chosen command
  // arrives.
  if ((flags & kRecordPopupKindFlag) != 0) SetPopupCommandKind(kPopupKindRecord, track);
  return Track(menu, trackFlags, ScreenPoint(project, at), owner);
}

// Any window kind other than kTrackTypeInArrangement and 7 counts as the mixer. Separators are
// left standing: without the four arrangement items the menu begins with one, which
// ShowTrackTypePopup then removes.
void TrimTrackTypeMenu(HMENU menu, int windowKind) {
  const bool arrangement = windowKind == kTrackTypeInArrangement || windowKind == 7;
  const UINT arrangementItems[] = {34405, 33748, 33750, 33751};
  const UINT mixerItems[] = {34407, 34408};
  if (arrangement) {
    for (UINT id : mixerItems) (void)::DeleteMenu(menu, id, MF_BYCOMMAND);
  } else {
    for (UINT id : arrangementItems) (void)::DeleteMenu(menu, id, MF_BYCOMMAND);
  }
}

// Works on the project's current track, so the caller has to make the clicked track current first.
// The menu opens at the cursor.
BOOL ShowTrackTypePopup(ProjektInfo* project, UINT trackFlags, CWnd* owner, int windowKind) {
  if (project == nullptr) return FALSE;
  const int current = GetCurrentTrack(project);
  if (GetTrackByIndex(project, current) == nullptr) return FALSE;
  HMENU menu = LoadPopup(kTrackTypeMenu);
  if (menu == nullptr) return FALSE;
  // Set after the menu has loaded, so that a failed load leaves the kind and track of the popup
  // before untouched.
  SetPopupCommandKind(kPopupKindTrackType, current);
  TrimTrackTypeMenu(menu, windowKind);
  // What the removed items leave: no separator opens or closes the menu.
  while (::GetMenuItemCount(menu) > 0 && (::GetMenuState(menu, 0, MF_BYPOSITION) & MF_SEPARATOR) != 0) {
    (void)::DeleteMenu(menu, 0, MF_BYPOSITION);
  }
  // The item count is read anew on each pass, because every deletion moves the last position.
  while (::GetMenuItemCount(menu) > 0 &&
         (::GetMenuState(menu, static_cast<UINT>(::GetMenuItemCount(menu) - 1), MF_BYPOSITION) & MF_SEPARATOR) != 0) {
    (void)::DeleteMenu(menu, static_cast<UINT>(::GetMenuItemCount(menu) - 1), MF_BYPOSITION);
  }
  return Track(menu, trackFlags, ScreenPoint(nullptr, POINT{}), owner);
}

// The kind decides which items stay, which option word gives the check marks, and how the chosen
// command is read. Any kind but the two snapshot kinds is refused.
BOOL ShowSnapshotPopup(ProjektInfo* project, int kind, int slot, CWnd* owner) {
  if (project == nullptr || (kind != kPopupKindTrackSnapshot && kind != kPopupKindViewSnapshot)) return FALSE;
  HMENU menu = LoadPopup(kSnapshotMenu);
  if (menu == nullptr) return FALSE;
  if (kind == kPopupKindViewSnapshot) {
    // A view snapshot keeps no track states.
    for (UINT id : {39733u, 39735u, 39736u}) (void)::DeleteMenu(menu, id, MF_BYCOMMAND);
    // Merges the two separators that now touch. In the program's own menu with all other items
    // kept, they are at positions 3 and 4, and the one at 4 goes. Counting down keeps the
    // positions still to be visited valid after a deletion, and stopping at 1 keeps i - 1 in
    // range.
    for (int i = ::GetMenuItemCount(menu) - 1; i > 0; --i) {
      const bool here = (::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) != 0;
      const bool before = (::GetMenuState(menu, static_cast<UINT>(i - 1), MF_BYPOSITION) & MF_SEPARATOR) != 0;
      if (here && before) (void)::DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
    }
  }
  // Each set bit of the word checks one item: 0x3000 is 0x2000 + 0x1000 and checks 39737 and
  // 39738. For a view snapshot the three deleted ids are still in the table, where they have no
  // effect.
  const uint32_t options = SnapshotOptionWord(kind);
  const std::pair<UINT, uint32_t> bits[] = {{39733, 0x1},    {39735, 0x20},   {39736, 0x40},  {39737, 0x2000},
                                            {39738, 0x1000}, {39739, 0x8000}, {39740, 0x4000}, {42328, 0x10000}};
  for (const auto& [id, bit] : bits) Check(menu, id, (options & bit) != 0);
  SetPopupCommandKind(kind, slot);
  // GetKeyState is negative while the button is down. A popup opened with the left button held is
  // tracked with TPM_LEFTBUTTON; otherwise TPM_RIGHTBUTTON lets either button choose an item.
  const UINT button = ::GetKeyState(VK_LBUTTON) < 0 ? TPM_LEFTBUTTON : TPM_RIGHTBUTTON;
  return Track(menu, button, ScreenPoint(nullptr, POINT{}), owner);
}

// Shows a named menu as it is, without lists or check marks. The point is in screen coordinates,
// and TRUE means that the menu could be loaded.
BOOL ShowPopupMenu(const char* menuName, int x, int y, UINT trackFlags, CWnd* owner) {
  HMENU menu = LoadPopup(menuName);
  if (menu == nullptr) return FALSE;
  // A negative x asks for the cursor's position; y is then ignored, whatever it holds.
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

// Copies the entries to the end of target, submenus in depth. The source stays whole and belongs
// to the caller, who may destroy it afterwards because no handle is shared. The result counts
// top-level entries, separators included, but not those inside submenus.
int AppendMenuItems(HMENU target, HMENU source) {
  const int count = ::GetMenuItemCount(source);
  int copied = 0;
  for (int i = 0; i < count; ++i) {
    char text[kTextLimit] = {};
    (void)::GetMenuString(source, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    const UINT state = ::GetMenuState(source, static_cast<UINT>(i), MF_BYPOSITION);
    // The submenu test has to come before the separator test. For an item with a submenu,
    // GetMenuState puts the number of its entries into the high byte: with 8 entries that is
    // 0x800, the value of MF_SEPARATOR, and the submenu would be copied as a separator.
    if (HMENU sub = ::GetSubMenu(source, i); sub != nullptr) {
      // A new handle is needed: a submenu is destroyed along with its parent, so sharing it would
      // leave target with a dead handle once the source is gone.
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

// Searches depth first and returns the menu that directly holds the item, which may be a submenu
// of the one passed in. If the id occurs twice, the first in menu order wins; null means it is
// nowhere.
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

// Appends one item per device, or two with kDeviceListChannels, and returns how many there are.
// The id is the base plus n, so with channels it numbers channels, not devices. A null project is
// allowed and just leaves out the master's mark.
int AppendOutputDeviceItems(HMENU menu, const ProjektInfo* project, uint32_t flags) {
  if (menu == nullptr) return 0;
  // Written at every call, so a list without kDeviceListStereoSplit, such as the one
  // TrackMasterOutputPopup builds, sets the mode back to -1.
  Context().channelMode = (flags & kDeviceListStereoSplit) != 0 ? 1 : -1;
  const bool channels = (flags & kDeviceListChannels) != 0;
  // The limit applies after doubling: with channels, 128 items cover 64 devices.
  const int count = std::clamp(audio::WaveOutDeviceCount() * (channels ? 2 : 1), 0, kMostDeviceItems);
  // The stereo master plays on the program's play device.
  const bool markMaster = (flags & kDeviceListMarkMaster) != 0 && project != nullptr &&
                          project->pi_Kind == kProjektVirtual && GetActiveProject() == project;
  const int master = MasterOutputDeviceIndex();
  for (int n = 0; n < count; ++n) {
    char text[kTextLimit];
    // With channels, n = 4 and n = 5 both belong to device 2 and read " 3L." and " 3R."; both
    // carry the mark if device 2 is the master.
    const int device = channels ? n / 2 : n;
    const char* mark = markMaster && device == master ? kStereoMasterMark : "";
    if (channels) {
      std::snprintf(text, sizeof text, "%2d%c.  %s%s", n / 2 + 1, n % 2 == 0 ? 'L' : 'R', DeviceName(device).c_str(),
                    mark);
    } else {
      // The number shown goes up in steps of two: the devices 0, 1 and 2 read 1, 3 and 5. It is a
      // label only; the id still holds n itself.
      std::snprintf(text, sizeof text, "%2d.  %s%s", 2 * n + 1, DeviceName(device).c_str(), mark);
    }
    (void)::AppendMenu(menu, MF_STRING | ColumnBreak(menu), kFirstOutputDeviceItem + static_cast<UINT>(n), text);
  }
  return count;
}

// The id of an item holds the bus's place among those found, not its track index, so a reader has
// to go through GetBusTrackNumber with the same starting track. The result is the number of buses
// found; kinds other than kProjektVirtual give 0.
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
  // The 1 is the separator. With 20 items in the column and 10 buses, 20 + 1 + 10 = 31 fits into
  // 40 and a separator is added; with 35 items, 46 does not fit, and the first bus opens a new
  // column without a separator.
  if (used + 1 + buses <= kItemsPerMenuColumn) {
    (void)::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  } else {
    newColumn = true;
  }
  for (int b = 0; b < buses && b < kMostDeviceItems; ++b) {
    const int index = GetBusTrackNumber(project, after, b);
    const SampleInfo* bus = GetTrackByIndex(project, index);
    char text[kTextLimit];
    // The first number is the track's, counted from 1. An unnamed bus also shows its place among
    // the buses: track index 6 as the second bus reads " 7: (Submix Bus 2)".
    if (bus != nullptr && bus->si_TrackName[0] != '\0') {
      std::snprintf(text, sizeof text, "%2d: %s", index + 1, bus->si_TrackName);
    } else {
      std::snprintf(text, sizeof text, "%2d: (Submix Bus %d)", index + 1, b + 1);
    }
    // Here the track index is compared, not b. A checkedTrack of -1 checks nothing, because the
    // indexes counted above are 0 or more.
    UINT flags = MF_STRING | (index == checkedTrack ? MF_CHECKED : 0u) | ColumnBreak(menu);
    if (newColumn) flags |= MF_MENUBARBREAK;
    // Cleared after the first bus, or every bus would open a column of its own.
    newColumn = false;
    (void)::AppendMenu(menu, flags, kFirstSubmixBusItem + static_cast<UINT>(b), text);
  }
  return buses;
}

// The caller owns the menu returned and has to destroy it. A negative context stands for the
// track's own output: just then the stereo master is marked and the buses and the routing states
// are added. Null means that a menu was named but does not exist.
HMENU MakeOutputPopup(ProjektInfo* project, int track, int context, uint32_t flags, const char* menuName) {
  HMENU menu = menuName != nullptr ? LoadPopup(menuName) : ::CreatePopupMenu();
  // A menu that is there without items of its own holds the lists alone.
  if (menu == nullptr && menuName != nullptr) {
    // LoadPopup gives null for an unknown name and for a menu without entries alike; this second
    // lookup tells them apart. The mute and solo menus registered above take this way.
    const ui::dlg::MenuResource* found = ui::dlg::FindMenuResource(menuName);
    if (found != nullptr && !found->empty()) menu = ::CreatePopupMenu();
  }
  if (menu == nullptr) return nullptr;
  uint32_t listFlags = flags;
  if (context < 0) listFlags |= kDeviceListMarkMaster;
  // With kOutputPopupNoLists the named menu is returned as loaded, and the stored channel mode
  // keeps its former value.
  if ((flags & kOutputPopupNoLists) == 0) {
    (void)AppendOutputDeviceItems(menu, project, listFlags);
    if (context < 0 && project != nullptr) {
      // A track routed into a submix names the bus track it feeds.
      const SampleInfo* t = GetTrackByIndex(project, track);
      // The output number is read as a bus track only while kBusToSubmix is set; otherwise -1
      // leaves all buses unchecked. MarkRoutingChoices has to run after both lists are there,
      // since it walks the items present and sets their state.
      const int checked = t != nullptr && (t->si_TrackFlags & kBusToSubmix) != 0 ? t->si_OutputNumber : -1;
      (void)AppendSubmixBusItems(menu, project, track, checked);
      MarkRoutingChoices(menu, project);
    }
  }
  return menu;
}

// Runs the popup and applies the choice at once instead of leaving it to a command. It returns the
// device now set, or -1 if nothing was chosen or SetMasterOutputDevice returned 0. The point is
// taken as screen coordinates.
int TrackMasterOutputPopup(ProjektInfo* project, UINT trackFlags, POINT at, CWnd* owner) {
  HMENU menu = LoadPopup(kMasterOutputMenu);
  if (menu == nullptr) menu = ::CreatePopupMenu();
  if (menu == nullptr) return -1;
  (void)::EnableMenuItem(menu, kCmdMasterInactive, MF_BYCOMMAND | MF_GRAYED);
  // Flags of 0 give one item per device, so the n in the loop below is the device index itself.
  const int devices = AppendOutputDeviceItems(menu, project, 0);
  const int current = MasterOutputDeviceIndex();
  // Read once before the loop, so that all items are judged by the same state even if playback
  // stops meanwhile.
  const bool playing = Playback().playing.load() != 0;
  for (int n = 0; n < devices; ++n) {
    const UINT id = kFirstOutputDeviceItem + static_cast<UINT>(n);
    Check(menu, id, n == current);
    // A unit is not opened under a running play: only the devices playing
    // now can take the master.
    if (playing && n != current && IsOutputPlaying(n) == 0) (void)::EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
  }
  // Stays 0 when the menu is empty or is closed without a choice; 0 then falls below the first
  // device id and leads to -1.
  UINT chosen = 0;
  if (::GetMenuItemCount(menu) > 0)
    chosen = static_cast<UINT>(::TrackPopupMenu(menu, trackFlags | TPM_RETURNCMD, at.x, at.y, 0, OwnerWindow(owner), nullptr));
  ::DestroyMenu(menu);
  // The upper limit uses the number of items appended, so with no devices the range is empty and
  // any id is turned down.
  if (chosen < kFirstOutputDeviceItem || chosen >= kFirstOutputDeviceItem + static_cast<UINT>(devices)) return -1;
  const int device = static_cast<int>(chosen - kFirstOutputDeviceItem);
  if (SetMasterOutputDevice(device, project, 0) == 0) return -1;
  // The headers mark the master's device in their popups.
  if (project != nullptr) (void)RefreshProjectWindow(project, 5);
  return device;
}

// Shows the popup and leaves the choice to the command it sends. Context and channel mode are
// stored before the menu opens and can be read through the getters below. TRUE means that a menu
// was shown, even if it was closed without a choice.
BOOL ShowOutputPopup(ProjektInfo* project, UINT trackFlags, POINT at, CWnd* owner, int track, int context,
                     uint32_t flags, const char* menuName) {
  Context().context = context;
  HMENU menu = MakeOutputPopup(project, track, context, flags, menuName);
  if (menu == nullptr) return FALSE;
  HWND window = OwnerWindow(owner);
  // Here, unlike in ScreenPoint, (0, 0) is a real point of the window. With
  // kOutputPopupScreenPoint, or without a project window, the point is used as it comes.
  if ((flags & kOutputPopupScreenPoint) == 0 && project != nullptr) {
    if (HWND view = GetProjectViewWindow(project)) (void)::ClientToScreen(view, &at);
  }
  const BOOL shown = ::GetMenuItemCount(menu) > 0 ? TRUE : FALSE;
  if (shown) (void)::TrackPopupMenu(menu, trackFlags, at.x, at.y, 0, window, nullptr);
  ::DestroyMenu(menu);
  // Runs after the menu has closed, whether or not something was chosen or even shown.
  if (project != nullptr) (void)RefreshProjectWindow(project, 5);
  return shown;
}

// Without markers, or with a null project, the plain command menu is returned. The caller owns the
// result, which is null if the menu could not be loaded.
HMENU MakeLocatorPopup(const ProjektInfo* project) {
  HMENU menu = LoadPopup(kLocatorMenu);
  if (menu == nullptr || project == nullptr || project->pi_MarkerCount[0] <= 0) return menu;
  (void)::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  int n = 0;
  // The id holds the marker's place in the project's list, so the list must keep its order until
  // the command has been handled. Markers beyond kMostMarkerItems are not listed.
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&project->pi_Markers[0]); m != nullptr && n < kMostMarkerItems;
       m = ListNextAs(m), ++n) {
    const std::string position = FormatPositionInProjektUnit(project, m->ml_Position);
    const char* name = m->ml_Name != nullptr ? m->ml_Name : "";
    char kind[64] = "Marker:";
    // The first test that matches names the marker: one with a punch bit and a CD bit is listed as
    // a punch marker, and one with both punch bits as "Punch In Marker". With none of these bits
    // it stays "Marker:".
    const uint32_t bits = m->ml_TypeBits;
    int track = 0, sub = 0;
    if ((bits & kMarkerPunchIn) != 0 || (bits & kMarkerPunchOut) != 0) {
      // A punch marker tells its kind; its name is the program's.
      std::snprintf(kind, sizeof kind, "%s", (bits & kMarkerPunchIn) != 0 ? "Punch In Marker" : "Punch Out Marker");
      name = nullptr;
    } else if ((bits & kMarkerCdPause) != 0) {
      std::snprintf(kind, sizeof kind, "CD Pause Index  ");
    } else if ((bits & kMarkerCdSubIndex) != 0) {
      CdMarkerPlace(project, m, &track, &sub);
      // The place is counted from 0 and shown from 1: a sub of 1 reads "CD Sub Index 2". The track
      // number below is shown as it comes.
      std::snprintf(kind, sizeof kind, "CD Sub Index %d  ", sub + 1);
    } else if ((bits & (kMarkerCdTrackStart | kMarkerCdOther)) != 0) {
      CdMarkerPlace(project, m, &track, &sub);
      std::snprintf(kind, sizeof kind, "CD Track Index %d  ", track);
    }
    char text[kTextLimit];
    // Null here means a punch marker; a marker that merely has no name was given an empty string
    // above.
    if (name == nullptr) {
      std::snprintf(text, sizeof text, "%s  %s", position.c_str(), kind);
    } else {
      std::snprintf(text, sizeof text, "%s  %s %s", position.c_str(), kind, name);
    }
    (void)::AppendMenu(menu, MF_STRING | ColumnBreak(menu), kFirstMarkerItem + static_cast<UINT>(n), text);
  }
  return menu;
}

// Does nothing while a modal guard is set. The pane is stored once the menu exists, so a failed
// load keeps the former pane.
BOOL ShowLocatorPopup(ProjektInfo* project, POINT at, int pane) {
  if (project == nullptr || GetModalGuardKind() != 0) return FALSE;
  HMENU menu = MakeLocatorPopup(project);
  if (menu == nullptr) return FALSE;
  Context().locatorPane = pane;
  const UINT button = ::GetKeyState(VK_LBUTTON) < 0 ? TPM_LEFTBUTTON : TPM_RIGHTBUTTON;
  return Track(menu, button, ScreenPoint(project, at), GetProjectView(project));
}

// Gives the pane of the last locator popup, or 0 before the first one.
int GetLocatorPopupPane() { return Context().locatorPane; }

// The code packs direction and pane: 0 to 2 are the vertical menus of panes 0 to 2, and 3 to 5 the
// horizontal ones. Code 4 opens the horizontal menu of pane 1.
BOOL ShowPaneZoomPopup(ProjektInfo* project, POINT at, int code) {
  if (project == nullptr || code < 0 || code > 5) return FALSE;
  const bool horizontal = code >= 3;
  // The zoom items carry no pane in their ids, so the pane is made the active one before the menu
  // opens.
  SetActivePane(project, horizontal ? code - 3 : code);
  const char* name = !horizontal                       ? kVerticalMenu
                     : project->pi_Kind == kProjektWave ? kHorizontalPhysicalMenu
                                                        : kHorizontalVirtualMenu;
  HMENU menu = LoadPopup(name);
  if (menu == nullptr) return FALSE;
  const UINT button = ::GetKeyState(VK_LBUTTON) < 0 ? TPM_LEFTBUTTON : TPM_RIGHTBUTTON;
  return Track(menu, button, ScreenPoint(project, at), GetProjectView(project));
}

// A menu named by the caller is shown as given; only a null name is chosen by position and project
// kind.
BOOL ShowAreaPopup(ProjektInfo* project, POINT at, const char* menuName, UINT trackFlags) {
  if (project == nullptr) return FALSE;
  if (menuName == nullptr) {
    // Uses the window coordinates, so it has to come before the conversion to the screen. The
    // video area goes before the project's kind.
    menuName = IsInVideoArea(project, at.x, at.y) ? kVideoMenu
               : project->pi_Kind == kProjektVirtual ? kModeMenu
                                                      : kPhysicalMenu;
  }
  const POINT screen = ScreenPoint(project, at);
  return ShowPopupMenu(menuName, screen.x, screen.y, trackFlags, nullptr);
}

BOOL ShowProjectPopup(ProjektInfo* project, POINT at) {
  if (project == nullptr || GetModalGuardKind() != 0) return FALSE;
  const POINT screen = ScreenPoint(project, at);
  const UINT button = ::GetKeyState(VK_LBUTTON) < 0 ? TPM_LEFTBUTTON : TPM_RIGHTBUTTON;
  const CVel4View* view = GetProjectView(project);
  if (view != nullptr && ProjectShowsVideoStrip(project)) {
    const RECT& strip = view->Layout().videoStrip;
    // Both edges count as inside, so a strip of no height would still catch a click on its line:
    // with top and bottom at 0, y = 0 would pass. The first test rules that out.
    if (strip.top != strip.bottom && at.x >= strip.left && at.x <= strip.right && at.y >= strip.top &&
        at.y <= strip.bottom) {
      return ShowPopupMenu(kVideoMenu, screen.x, screen.y, button, nullptr);
    }
  }
  return ShowPopupMenu(project->pi_Kind == kProjektVirtual ? kProjectMenu : kPhysicalMenu, screen.x, screen.y, button,
                       nullptr);
}

BOOL ShowTrackPopup(ProjektInfo* project, POINT at) {
  if (project == nullptr || GetModalGuardKind() != 0) return FALSE;
  int pane = 0;
  const ViewMapping* m = FindPaneMappingAt(project, at.x, at.y, &pane, nullptr);
  // While playback runs the range is left as it is and the menu just opens.
  if (m != nullptr && !IsPlaybackRunning()) {
    // The commands of the menu act at the clicked position.
    const int64_t position = std::clamp<int64_t>(PixelToPosition(m, at.x), 0, std::max<int64_t>(project->pi_Length, 0));
    // Both ends get the same value, so any range that was selected collapses to a point at the
    // click.
    project->pi_RangeInfo.ri_Left = project->pi_RangeInfo.ri_Right = position;
    (void)RefreshProjectWindow(project, 1);
    (void)UpdateRangeStatus(project, 0, 0, 0);
  }
  HMENU menu = LoadPopup(project->pi_Kind == kProjektVirtual ? kTrackMenu : kPhysicalMenu);
  if (menu == nullptr) return FALSE;
  const UINT button = ::GetKeyState(VK_LBUTTON) < 0 ? TPM_LEFTBUTTON : TPM_RIGHTBUTTON;
  return Track(menu, button, ScreenPoint(project, at), nullptr);
}

// Opens the crossfade menu when the click falls on the start of an object, else the object menu,
// or kPhysicalMenu in a wave view or another kind of project. The selected object is only passed
// on in the context and has no part in that choice.
BOOL ShowObjectPopup(ProjektInfo* project, POINT at, PlayListEntry* selected) {
  if (project == nullptr || GetModalGuardKind() != 0) return FALSE;
  int pane = 0, trackIndex = -1;
  const ViewMapping* m = FindPaneMappingAt(project, at.x, at.y, &pane, &trackIndex);
  if (m != nullptr) SetActivePane(project, pane);
  ObjectPopupContext& c = ObjectContext();
  // Cleared first, so that a crossfade object found by an earlier click does not remain when this
  // one hits none.
  c = ObjectPopupContext{};
  c.selected = selected;
  // The tests on name further down compare pointers, not texts, so name has to be set from the
  // menu constants themselves.
  const char* name = project->pi_Kind == kProjektVirtual && (project->pi_Flags & kPiWaveView) == 0 ? kObjectMenu
                                                                                                      : kPhysicalMenu;
  const SampleInfo* track = m != nullptr ? GetTrackByIndex(project, trackIndex) : nullptr;
  if (name == kObjectMenu && track != nullptr) {
    // Gives the click a reach of two pixels to each side, turned into positions, so that a short
    // fade-in can be hit at any zoom.
    const int64_t from = PixelToPosition(m, at.x - 2), to = PixelToPosition(m, at.x + 2);
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o != nullptr; o = ListNextAs(o)) {
      // The start crossfade spans the object's fade-in from its start.
      const bool overStart = o->ple_FadeInLen > 0 && from <= o->ple_StartZeit + o->ple_FadeInLen && to >= o->ple_StartZeit;
      // The overlap bit may come on top of a zone and is taken off, or the comparisons below would
      // miss that zone.
      const int zone = HitTestObject(project, track, m, pane, o, at.x, at.y, PixelToPosition(m, at.x)) & ~kZoneOverlap;
      if (overStart || zone == kZoneLeftEdge || zone == kZoneFadeIn || zone == kZoneFadeInRatio || zone == kZoneMenu) {
        // The first object in list order that matches wins, even if a later one overlaps it at
        // this point.
        c.crossfadeObject = o;
        c.crossfadeStart = o->ple_StartZeit;
        name = kCrossfadeMenu;
        break;
      }
    }
  }
  HMENU menu = LoadPopup(name);
  if (menu == nullptr) return FALSE;
  if (name == kCrossfadeMenu) {
    // The transitions' items stand in the popup-list range: whatever list
    // a popup before left there must not act on them.
    SetPopupCommandKind(kPopupSurroundTransitions);
    (void)FillCrossfadeCurveMenu(FindMenuWithCommand(menu, 42027), c.crossfadeObject);
  }
  const UINT button = ::GetKeyState(VK_LBUTTON) < 0 ? TPM_LEFTBUTTON : TPM_RIGHTBUTTON;
  // With a null owner the commands go to the program's main window, by way of OwnerWindow.
  return Track(menu, button, ScreenPoint(project, at), nullptr);
}

// Returns a copy, but its object pointers still refer to the project's own entries and hold only
// as long as those exist.
ObjectPopupContext GetObjectPopupContext() { return ObjectContext(); }

// Negative, as before the first output popup, stands for the track's own output.
int GetOutputPopupContext() { return Context().context; }
// Gives 1 if the last device list was built with kDeviceListStereoSplit, else -1.
int GetOutputPopupChannelMode() { return Context().channelMode; }

}  // namespace rx
