#pragma once
// Mouse input of the skin-control windows and what it does to values:
// hit testing, the hot and focus controls, the selection, button switching,
// slider drags and steps, value boxes and double clicks, and links through
// which several controls move together (directly, inverted or relative to
// a reference). The owner's callbacks run synchronously inside these calls.
//
// User-interface thread only.
#include <cstdint>

#include "io/sctrl/sctrl_control.h"

namespace rx {

// Events of SctrlHandleMouse.
enum : int {
  SCTRL_EV_MOVE = 512,
  SCTRL_EV_LDOWN = 513,
  SCTRL_EV_LUP = 514,
  SCTRL_EV_LDOUBLE = 515,
  SCTRL_EV_RDOWN = 516,
  SCTRL_EV_RDOUBLE = 518,
  SCTRL_EV_STEP_DOWN = 528,
  SCTRL_EV_STEP_UP = 529,
  SCTRL_EV_REPEAT = 530,
};
// Key state bits of the events: the framework's Shift and Control, and Alt,
// which the window procedure adds from the keyboard state.
inline constexpr uint32_t SCTRL_KEY_SHIFT = 0x4;
inline constexpr uint32_t SCTRL_KEY_CONTROL = 0x8;
inline constexpr uint32_t SCTRL_KEY_ALT = 0x20;

// Flags of SctrlSetValue, SctrlStepValue and SctrlNotify.
inline constexpr uint32_t SCTRL_SET_NOTIFY = 0x1;
inline constexpr uint32_t SCTRL_SET_PROPAGATE = 0x2;
inline constexpr uint32_t SCTRL_SET_SELECTION = 0x4;
inline constexpr uint32_t SCTRL_SET_RELEASE = 0x10;
inline constexpr uint32_t SCTRL_SET_STATUS = 0x20;
inline constexpr uint32_t SCTRL_STEP_UP = 0x100;
inline constexpr uint32_t SCTRL_STEP_DOWN = 0x200;
inline constexpr uint32_t SCTRL_STEP_FINE = 0x400;
inline constexpr uint32_t SCTRL_STEP_COARSE = 0x800;
inline constexpr uint32_t SCTRL_STEP_DISPLAY = 0x1000;

// True when the event hit the control (for a window: was used). (x, y) are
// window pixels.
bool SctrlHandleMouse(SctrlControl* control, int x, int y, int event, uint32_t keys);
[[nodiscard]] bool SctrlHitTest(const SctrlControl* control, int x, int y);
void SctrlSetHot(SctrlWindow* window, SctrlControl* control);
void SctrlSelectControl(SctrlWindow* window, SctrlControl* control, uint32_t keys);

// The control the arrow keys move the focus to from `from`: direction 1
// left, 2 right, 4 up, 8 down; null when nothing lies that way.
[[nodiscard]] SctrlControl* SctrlFindNeighbour(SctrlControl* root, SctrlControl* from, int direction);

// The event the window procedure should repeat while the button stays down
// (528, 529, 530; 0 none). The handlers set it; the window reads and clears.
[[nodiscard]] int& SctrlRepeatRequest();
// Whether the Alt key is down during SctrlNotify (re-captures relative link
// offsets instead of passing the value on). The window procedure tells.
void SctrlSetAltHeld(bool held);
// The key state of the mouse event being handled (the owners' callbacks
// run inside it): SCTRL_KEY_* bits.
[[nodiscard]] uint32_t SctrlEventKeys();

// ---- Values --------------------------------------------------------------
void SctrlSetValue(SctrlControl* control, double value, uint32_t flags);
[[nodiscard]] double SctrlStepValue(SctrlSlider* slider, uint32_t flags);
void SctrlNotify(SctrlControl* control, uint32_t flags);
void SctrlPropagateLink(SctrlControl* control, uint32_t flags);
bool SctrlSetValueByLink(SctrlControl* root, int id, int track, int column, int link, double value,
                         SctrlControl* source, uint32_t flags);
void SctrlFormatValueText(SctrlSlider* slider, uint32_t flags);

// ---- Links and the selection ------------------------------------------------
void SctrlSetLink(SctrlControl* control, int link, uint32_t mode);
void SctrlSetSelected(SctrlControl* control, bool on);
// Operation 1 selects (link n, every control for 0), 2 deselects likewise,
// 3 selects id n within the track and column ranges (-1 no upper bound).
void SctrlSelectByLink(SctrlControl* root, int n, int operation, int firstTrack, int lastTrack, int firstColumn,
                       int lastColumn);
void SctrlCaptureLinkReference(SctrlControl* root, int link, bool all);
// With `newNumber` a free number of the range of the first selected
// control's id goes to `source`; otherwise its link becomes 0. Then every
// selected control takes the source's number. Returns the number.
int SctrlAssignLink(SctrlControl* root, SctrlControl* source, bool newNumber);

// ---- Knobs ------------------------------------------------------------------
// The value of a mouse offset from a knob's centre (y downwards).
[[nodiscard]] double KnobAngleToValue(int dx, int dy, bool fullCircle);
[[nodiscard]] bool IsKnobCircularMode();

}  // namespace rx
