#pragma once
// The application's keyboard and mouse layer in front of the message loop:
// where the current input came from, whether a key is held or repeats, the
// space bar that plays and stops while a tool window holds the keyboard
// (once per press, never per auto-repeat), the clicks counted for the
// statistics, and the messages that do not end an idle phase. Small key
// and window tests many dialogs share belong here too. User-interface
// thread only: the words are plain program-wide variables.
#include <cstdint>
#include <functional>

#include "platform/ui/win/winapi.h"

namespace rx {

// Origins of the current input (InputOrigin).
inline constexpr uint32_t kInputMouse = 1;
inline constexpr uint32_t kInputMenu = 2;
inline constexpr uint32_t kInputSystemKey = 4;
inline constexpr uint32_t kInputKey = 0x1004;
// The modal kinds during which a tool window holds the keyboard.
inline constexpr int kModalEffectRack = 900;
inline constexpr int kModalToolWindow = 1830;
// Command of three taps of the sequence key followed by "I".
inline constexpr int kCmdMemoryOverview = 32975;
inline constexpr uint32_t kMemoryOverviewTaps = 0x30000049;

extern int AcceleratorsEnabled;
extern uint32_t InputOrigin;
extern int KeyIsDown;
// 0 at a first key-down, 1 at an auto-repeated one; -2 after a key-up that
// found 2 (set by view commands), else 0.
extern int KeyRepeatState;
extern DWORD LastKeyMessageTime;
extern int RackMenuKey;
// The multi-tap translator's results before and after the last key message.
extern uint32_t PreviousTapCode;
extern uint32_t LastTapCode;
// Mouse presses of all runs; the settings read and write it as "ClicksL"
// and "ClicksH".
extern uint64_t ClickCount;

void EnableAccelerators();
void DisableAccelerators();

// FALSE while the current command came from the keyboard (the modifiers held
// for its shortcut do not count); else whether the key is down now.
[[nodiscard]] BOOL IsKeyDown(int virtualKey);
// "Edit", "RichEdit" or "MixerEdit" (any case); FALSE for no window.
[[nodiscard]] BOOL IsEditWindow(HWND window);
[[nodiscard]] BOOL IsLetterKey(int code);
[[nodiscard]] BOOL IsDigitKey(int code);
[[nodiscard]] BOOL IsNumericEditKey(int code);
// Keyboard commands that reach the main window even while a tool window
// holds the keyboard.
[[nodiscard]] BOOL IsPassThroughCommand(int id);

// What the filter calls out to; tests replace them. Unset: the space bar
// plays or stops the playback project (MySpace), the rack window and the
// deferred play start are looked up where they live.
struct KeyLayerHooks {
  std::function<void()> toggleSpace;
  std::function<bool()> rackWindowExists;
  std::function<void()> startDeferredPlayback;
  std::function<void(int command)> postCommand;  // to the main frame
  // Enter's and Escape's commands while the effect rack window exists.
  // Unset: posted to the rack window.
  std::function<void(int command)> postRackCommand;
  // Alt+letter: TRUE when an entry of the skinned menu bar (its first 20)
  // has the letter as mnemonic and its menu opened. Unset: the main frame's.
  std::function<bool(char letter)> openMenuBarByKey;
  // The command the shortcut table binds to the key with the modifiers held
  // now, 0 for none. Unset: the program's table.
  std::function<unsigned(int virtualKey, bool alt)> commandForKey;
  // The main frame's MDI client (null when none) and the rack window.
  std::function<HWND()> mdiClient;
  std::function<HWND()> rackWindow;
  // The active project's view has an inline editor open on an item: keys
  // typed into an edit control are the edit's, not shortcuts.
  std::function<bool()> inlineEditOpen;
  // Escape ends the arrangement view's pending mouse mode.
  std::function<void()> endPendingMouseMode;
  // Keyboard scrubbing: the speed the arrows steer with (default 1.0), and
  // the take-over of the scrub position from the unit that plays.
  std::function<double()> keyboardScrubSpeed;
  std::function<void()> takeScrubPositionFromPlayer;
};
void SetKeyLayerHooks(KeyLayerHooks hooks);
// Forgets the keys seen so far (the last key-down's stamp, the repeat and
// the tap sequence), as at the program's start.
void ResetKeyLayerState();
// The program's hooks, installed once at start-up beside the main frame:
// commands posted to the main frame, the effect rack window, the deferred
// play start at the key release, the active view's inline editor, and the
// end of a range dragged out of its window. The keyboard scrub keeps its
// default speed and nothing takes the scrub position over at the arrows'
// release (the scrub has neither yet).
void InstallProgramKeyLayerHooks();

// RuntimeFlags bit of the arrangement view's pending mouse mode.
inline constexpr uint32_t kRuntimePendingMouseMode = 0x100000;

// The program's part of the message filter. TRUE: the message is consumed.
// Otherwise *translate says whether the class library's own pre-translation
// (accelerators) may still see it.
[[nodiscard]] BOOL FilterInputMessage(MSG* msg, bool* translate);
// FALSE for the messages that never end an idle phase: paint, cursor, hit
// test, timer ticks, the transport's private messages and every message from
// WM_USER up. TRUE: ask the class library.
[[nodiscard]] bool MayEndIdle(const MSG* msg);

}  // namespace rx
