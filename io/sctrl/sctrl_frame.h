#pragma once
// The frame windows of the skin-control engine: the registry of skinned
// windows with their callback tables, the window classes, the window
// procedure that turns messages into painting, mouse and key input on the
// window's record tree (with auto-repeat timers, key sequences that switch
// the layout designer on, and the in-place edit "MixerEdit"), and the
// screen helpers that keep a window's caption on the desktop.
//
// User-interface thread only.
#include <cstdint>
#include <string>

#include "guikit/skin/multi_tap.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_pictures.h"
#include "io/sctrl/skin_sections.h"
#include "platform/ui/win/winapi.h"

namespace rx {

inline constexpr const char* kSctrlZoomClass = "New Style Mixer Window Class Zoom";
inline constexpr const char* kSctrlClass = "New Style Mixer Window Class";
inline constexpr const char* kSctrlEditClass = "MixerEdit";

struct SctrlWindowEntry;
using SctrlMessageRoutine = LRESULT (*)(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
using SctrlHandledRoutine = bool (*)(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
using SctrlEntryRoutine = void (*)(SctrlWindowEntry* entry);
// The text that describes `control` of the entry's window; empty: none.
using SctrlDescribeRoutine = std::string (*)(SctrlWindowEntry* entry, SctrlControl* control);

// One registered skinned window.
struct SctrlWindowEntry {
  SctrlWindowEntry* next = nullptr;
  SctrlWindow* window = nullptr;
  HWND frame = nullptr;
  int kind = 0;  // 1 the mixer; 5 closing does not reactivate the main frame
  uint32_t state = 0;
  int firstRepeatDelay = 400;
  int repeatPeriod = 100;
  const SkinSectionEntry* windowTable = nullptr;
  const SkinSectionEntry* stripTable = nullptr;
  SctrlMessageRoutine onDestroy = nullptr;
  SctrlMessageRoutine onTimer = nullptr;
  SctrlHandledRoutine onMenuCommand = nullptr;
  SctrlMessageRoutine onControlCommand = nullptr;
  SctrlHandledRoutine onKey = nullptr;
  SctrlHandledRoutine onKeyUp = nullptr;
  SctrlMessageRoutine onSize = nullptr;
  // A double click on the caption of the mixer (kind 1): its zoom toggle.
  SctrlMessageRoutine onZoomToggle = nullptr;
  SctrlEntryRoutine onSaveLayout = nullptr;
  SctrlEntryRoutine onPaint = nullptr;
  // The owner's description of a control under the pointer; without it the
  // window shows no tooltips.
  SctrlDescribeRoutine onDescribe = nullptr;
  SctrlPictureList pictures;
  MultiTapState taps;
  // The description tooltip (sctrl_tooltip.h): its window, the control its
  // tool stands for, that tool's id and its text.
  HWND tip = nullptr;
  const SctrlControl* tipControl = nullptr;
  UINT_PTR tipTool = 0;
  std::string tipText;
};

// The library's start (window classes, shared pictures from `skinFolder`,
// flags 0x14) and end. Starting twice does nothing more.
void InitSctrl(const char* skinFolder);
void ExitSctrl();

// Fills the entry with its defaults, ties it to the window and replaces any
// entry of the same kind.
void RegisterSctrlWindow(SctrlWindowEntry* entry, int kind, SctrlWindow* window);
void UnregisterSctrlWindow(SctrlWindowEntry* entry);
[[nodiscard]] SctrlWindowEntry* FindSctrlWindowEntry(HWND frame);
[[nodiscard]] SctrlWindowEntry* FindSctrlWindowEntryByKind(int kind);

// The frame window of a registered window at its position and scaled size.
// Null when the window is not registered or the frame cannot be made.
HWND CreateSctrlFrame(SctrlWindow* window, bool resizable, bool plainCaption, const char* title, HWND parent);

LRESULT SctrlWindowProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);

// The in-place edit over a slider's value box or an editable control's
// rectangle; ending it with `apply` takes a typed value when it lies in
// 0..1 after conversion (anything else is ignored).
bool BeginInPlaceEdit(SctrlControl* control);
void EndInPlaceEdit(SctrlControl* control, bool apply);

// The designer's title for the control: its section name (from the entry's
// tables; "ctrl:" when none knows it), column, absolute and parent-relative
// position and size, then "Move:" and the digits of the design mask.
[[nodiscard]] std::string DesignTrace(const SctrlControl* control, const SctrlWindowEntry* entry);
// The design mask: bit 31 moves the control itself, bits 0..10 its part
// rectangles. Bit 31 alone at start.
[[nodiscard]] uint32_t& SctrlDesignMask();

// Design mode (window mode 0x20) on or off: the selection is cleared.
void ToggleSctrlDesignMode(SctrlWindow* window);

// 0 when the caption strip (the window's top 15 pixels, its right 20 left
// out) meets the work area less 15 pixels right and below; else 2 (move to
// the top) when an end of it lies inside that area horizontally, else 3
// (move to the top left).
[[nodiscard]] int TitleBarOffScreen(const RECT& window, const RECT& workArea);
[[nodiscard]] RECT GetDesktopWorkArea();

}  // namespace rx
