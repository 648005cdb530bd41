#pragma once
// The floating window of one VST plug-in: its own editor drawn into an X11
// window we make for it, under a menu that bypasses the plug-in, randomises
// its parameters and selects its programs. One window per plug-in.
//
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/win/winapi.h"

namespace rx {

class VSTPlugin;

// Menu commands of the window.
inline constexpr UINT kVstEditorCmdPluginDialog = 33959;
inline constexpr UINT kVstEditorCmdParameterDialog = 33960;
inline constexpr UINT kVstEditorCmdBypass = 33976;
inline constexpr UINT kVstEditorCmdMonitoring = 33977;
inline constexpr UINT kVstEditorCmdLoadBank = 3945;
inline constexpr UINT kVstEditorCmdSaveBank = 3946;
inline constexpr UINT kVstEditorCmdLoadPatch = 3947;
inline constexpr UINT kVstEditorCmdSavePatch = 3948;
inline constexpr UINT kVstEditorCmdRandomize = 32825;
inline constexpr UINT kVstEditorCmdAutomate = 39805;
inline constexpr UINT kVstEditorFirstProgram = 34600;
inline constexpr UINT kVstEditorLastProgram = 36399;
// How often the editor gets its idle time.
inline constexpr UINT kVstEditorIdleMs = 30;

// Brings the plug-in's window to the front, or makes it. `place` follows
// the plug-in's name in the title (" - Master", " - Track 1  \"name\"").
// A plug-in without an editor of its own opens in the parameter view, as
// one does whose user left it there. False, with the user told, when the
// plug-in's editor refused to open.
bool ShowVstEditor(VSTPlugin* plugin, const std::string& place);
// Destroys the plug-in's window when there is one; its editor is closed.
void CloseVstEditor(VSTPlugin* plugin);
// Fits the window to the view shown: the parameter view (or -2 to show it)
// keeps its size; the editor gets a given size (the plug-in asked for it,
// honoured only while the editor is shown) or, with -1, the size the
// plug-in reports now.
void ResizeVstEditorFrame(VSTPlugin* plugin, int width, int height);

// A key message before it is dispatched (the program's message filter
// offers each one). In a plug-in's window the space bar, as a key-down or a
// character, plays or stops the active project and goes no further, once
// per press (an auto-repeat is only swallowed), unless it is typed into an
// edit field. Other key-downs of the window itself go no further; those of
// the editor's view go to the plug-in (effEditKey) and no further. The
// controls of the parameter view keep theirs. True when the message was
// taken.
[[nodiscard]] bool TakeVstEditorKey(const MSG& msg);
// What the space bar does there. Unset: the active project plays or stops,
// as the space bar does over its window.
void SetVstEditorSpaceAction(std::function<void()> action);

// The plug-in's window and the window its editor lives in; null without.
[[nodiscard]] HWND VstEditorFrame(const VSTPlugin* plugin);
[[nodiscard]] HWND VstEditorView(const VSTPlugin* plugin);
[[nodiscard]] HWND VstEditorParameterView(const VSTPlugin* plugin);
// The X11 window the plug-in got from effEditOpen; 0 without.
[[nodiscard]] uintptr_t VstEditorNativeWindow(const VSTPlugin* plugin);

}  // namespace rx
