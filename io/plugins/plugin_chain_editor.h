#pragma once
// The plug-in chain editor: the VST plug-ins of one effect slot, with the
// installed plug-ins beside them, to insert, delete, mute, solo, reorder
// and open their editors, to copy a chain and paste it into any editor's
// chain, to process the slot in mono (real-time slots), to save the chain
// to a ".plg" file and load one, and to choose one of the chain presets
// kept in the preset folder. The installed list shows the VST plug-ins or
// the DirectX ones (this system hosts none), by the two switches above it;
// the choice holds for every editor until changed.
// Every change goes straight into the slot's table, so the playing mix
// hears it at once.
//
// User-interface thread only.
#include <functional>
#include <string>

#include "platform/ui/win/winapi.h"

namespace rx {

struct PluginSlotTable;

// Control ids of the editor.
inline constexpr int kChainEditorActiveList = 1007;
inline constexpr int kChainEditorInstalledList = 1009;
inline constexpr int kChainEditorInsert = 856;
inline constexpr int kChainEditorDelete = 1008;
inline constexpr int kChainEditorMute = 514;
inline constexpr int kChainEditorSolo = 513;
inline constexpr int kChainEditorCopy = 515;
inline constexpr int kChainEditorPaste = 516;
inline constexpr int kChainEditorShowDirectX = 955;
inline constexpr int kChainEditorShowVst = 958;
inline constexpr int kChainEditorForceMono = 578;
inline constexpr int kChainEditorEdit = 858;
inline constexpr int kChainEditorDown = 117;
inline constexpr int kChainEditorUp = 857;
inline constexpr int kChainEditorLoad = 190;
inline constexpr int kChainEditorSave = 191;
inline constexpr int kChainEditorPresets = 572;
inline constexpr int kChainEditorDeletePreset = 194;
inline constexpr int kChainEditorTest = 115;
inline constexpr int kChainEditorPreview = 3;
inline constexpr int kChainEditorCreateCopy = 302;
inline constexpr int kChainEditorCrossfade = 4054;
inline constexpr int kChainEditorOptions = 4144;
inline constexpr int kChainEditorHelp = 57670;

// What only the editor of destructive processing offers: "&Test" plays the
// range through the chain as it stands, again and again until pressed once
// more; "Preview" renders a piece of the range through it and plays that
// (both are given the editor's window: the play reports to it); the
// options of destructive processing ("Options...") and its two boxes,
// "Create Copy" (shown with `offerCopy`) and a second one always hidden,
// which start from `createCopy` and `crossfade` and are stored back there
// on OK.
struct PluginChainOffline {
  std::function<void(HWND editor)> test;
  std::function<void(HWND editor)> preview;
  std::function<void()> options;
  bool offerCopy = true;
  bool createCopy = true;
  bool crossfade = true;
};

// "&Test" of a real-time slot's editor plays or stops the project that
// plays (the active one when none does), as the space bar does: the slot
// is heard in the project's own play while it is edited. "&Help" asks the
// application's help for the editor's topic, as the application's Help
// does while the editor has the focus.
//
// Runs the editor on `table` until the user closes it: IDOK or IDCANCEL
// (a real-time slot has heard every change already and looks at neither).
// `changed` is called after every change of the table; `place` names the
// slot's owner for the plug-ins' editor windows.
// With `offline` the editor is the one of destructive processing.
int RunPluginChainEditor(PluginSlotTable** table, bool hasPostChain, const std::string& caption,
                         const std::string& place, const std::function<void()>& changed,
                         PluginChainOffline* offline = nullptr);

// The real-time editor of a master's, a track's or an object's slot: opened
// beside the main window, which stays usable while it is open, and closed
// by OK or Cancel (every change is heard at once either way). One editor
// per chain: opening it again brings the open one to the front. The window,
// else null.
HWND OpenPluginChainEditor(PluginSlotTable** table, bool hasPostChain, const std::string& caption,
                           const std::string& place, const std::function<void()>& changed);
// The open real-time editor of the table field `table`, else null.
[[nodiscard]] HWND PluginChainEditorOf(PluginSlotTable* const* table);
// The owner of the table field `owner` lets go of it (the project, track
// or object goes): its editor closes. The plug-in host's ownerLetsGo.
void ClosePluginChainEditorOf(void** owner);

// The editor window opened last while it is open, else null (for tests).
[[nodiscard]] HWND PluginChainEditorWindow();

}  // namespace rx
