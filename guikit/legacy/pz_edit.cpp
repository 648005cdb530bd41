/*
 * Edits one float through typing, dragging, the wheel and keys, and reports changes to the parent
 * window. The window text and value_ can differ: typed characters stay in the text until a step, a
 * drag or the loss of focus parses them. Steps and drags then clamp the result, write it back to
 * the window and go through Notify, which sends at once or after a timer. Hover, focus and the
 * leave timer together decide hot_, which controls the frame in the skin look.
 */
#include "guikit/legacy/pz_edit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "guikit/controls/edit.h"
#include "guikit/legacy/bitmap_windows.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// The high bit of the key state tells that the key is down; the low bit is only the toggle state.
bool KeyHeld(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

// The maximum comes before the minimum. The flags are replaced as a whole, which also clears the
// Enter and Escape marks; the current value is not clamped to the new limits here.
void PZEdit::Setup(float step, float maximum, float minimum, int flags) {
  step_ = step;
  maximum_ = maximum;
  minimum_ = minimum;
  flags_ = flags;
  skin_ = (flags & kSkinLook) != 0;
}

void PZEdit::SetHot(bool hot) {
  hot_ = hot;
  if (!hot && leaveTimer_) {
    KillTimer(kLeaveTimer);
    leaveTimer_ = false;
  }
  // RDW_FRAME makes the window receive WM_NCPAINT, where the frame is drawn or removed according
  // to hot_.
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

bool PZEdit::CursorInside() const {
  POINT cursor{};
  GetCursorPos(&cursor);
  // This test comes first so that a window lying over the field counts as outside, even when the
  // cursor is within the field's rectangle.
  if (::WindowFromPoint(cursor) != m_hWnd) return false;
  ::ScreenToClient(m_hWnd, &cursor);
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  return ::PtInRect(&c, cursor) != 0;
}

// Format passes exactly one double to snprintf, so a format with other conversions must not reach
// it.
void PZEdit::SetFormat(const char* format) { format_ = QVSafeValueFormat(format); }

std::string PZEdit::Format(float v) const {
  char text[64];
  std::snprintf(text, sizeof text, format_.c_str(), double(v));
  return text;
}

std::string PZEdit::WindowText() const {
  if (!m_hWnd) return {};
  char text[256] = {};
  ::GetWindowText(m_hWnd, text, int(sizeof text));
  return text;
}

float PZEdit::Parse(const std::string& text, float fallback) {
  float v = 0;
  // Only a leading number is needed: "12 dB" gives 12, while an empty text or "abc" gives the
  // fallback.
  return std::sscanf(text.c_str(), "%f", &v) == 1 ? v : fallback;
}

void PZEdit::Show(float v) {
  if (m_hWnd) ::SetWindowText(m_hWnd, Format(v).c_str());
}

void PZEdit::SetValue(float value, const char* text) {
  value_ = value;
  // A caller's text may be a label instead of a number. A focused skin field shows the formatted
  // value, so that typing and steps start from a number. The value is stored unclamped and Notify
  // is not called.
  if ((skin_ && focused_) || !text) {
    Show(value);
  } else if (m_hWnd) {
    ::SetWindowText(m_hWnd, text);
  }
}

float PZEdit::StepWithKeys() const {
  // Ctrl wins when both keys are held. With a step of 0.5 and the default factors, Ctrl gives 5
  // and Shift 0.05.
  if (KeyHeld(VK_CONTROL)) return step_ * float(ctrlFactor_);
  // A divisor of 0 would make the step infinite: the step stays.
  if (KeyHeld(VK_SHIFT) && !(flags_ & kShiftKeepsStep) && shiftDivisor_ != 0) return step_ / float(shiftDivisor_);
  return step_;
}

// Until Setup is called both limits are 0, so any number becomes 0. If the limits are crossed, the
// maximum wins because it is applied last.
float PZEdit::Clamp(float v) const {
  if (minimum_ != kNoLimit && v < minimum_) v = minimum_;
  if (maximum_ != kNoLimit && v >= maximum_) v = maximum_;
  return v;
}

void PZEdit::StepBy(float delta) {
  // The typed text is clamped before the step is added. With a maximum of 100, typing 500 and
  // stepping down by 1 gives 99; clamping only at the end would leave it at 100.
  value_ = Clamp(Clamp(Parse(WindowText(), value_)) + delta);
  Show(value_);
  Notify();
}

void PZEdit::SendNotification() {
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return;
  const int id = ::GetDlgCtrlID(m_hWnd);
  ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), LPARAM(m_hWnd));
  if (flags_ & kKillFocusAfter) ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), LPARAM(m_hWnd));
}

void PZEdit::Notify() {
  if (!(flags_ & kDelayed)) {
    SendNotification();
    return;
  }
  // Each change restarts the wait, so a burst gives one notification.
  if (timer_) KillTimer(kNotifyTimer);
  SetTimer(kNotifyTimer, kNotifyDelayMs, nullptr);
  timer_ = true;
}

BOOL PZEdit::PreTranslateMessage(MSG* msg) {
  // Keys are taken here, before dispatch, so a TRUE return keeps the edit control from also moving
  // its caret.
  if (msg->hwnd != m_hWnd || msg->message != WM_KEYDOWN) return CEdit::PreTranslateMessage(msg);
  const int key = int(msg->wParam);
  const bool ctrl = KeyHeld(VK_CONTROL);
  switch (key) {
    case VK_UP:
      StepBy(StepWithKeys());
      return TRUE;
    case VK_DOWN:
      StepBy(-StepWithKeys());
      return TRUE;
    case VK_PRIOR:
      StepBy(step_ * float(ctrlFactor_));
      return TRUE;
    case VK_NEXT:
      StepBy(-step_ * float(ctrlFactor_));
      return TRUE;
    case VK_END:
    case VK_HOME: {
      // End goes to the minimum and Home to the maximum, only with Ctrl held and that limit set.
      // Otherwise the edit control uses the key for its caret.
      const float limit = key == VK_END ? minimum_ : maximum_;
      if (!ctrl || limit == kNoLimit) break;
      value_ = limit;
      Show(limit);
      Notify();
      return TRUE;
    }
    case VK_RETURN:
    case VK_ESCAPE:
      // The mark is set before the notification, so the parent can ask Flags() in its handler
      // which key was pressed. It stays set until Setup replaces the flags.
      flags_ |= key == VK_RETURN ? kEnterPressed : kEscPressed;
      if (flags_ & kEnterEscNotify) {
        // A waiting notification is dropped, because the one sent now already covers that change.
        if (timer_) KillTimer(kNotifyTimer), timer_ = false;
        SendNotification();
        return TRUE;
      }
      break;
    default:
      break;
  }
  return CEdit::PreTranslateMessage(msg);
}

LRESULT PZEdit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CHAR:
      if (wParam == ',') wParam = '.';
      break;
    case WM_LBUTTONDOWN:
      if (!(GetStyle() & ES_READONLY)) {
        press_ = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Saved at the press because the drag overwrites the window text, and each move is
        // computed from this starting point.
        pressText_ = WindowText();
        const LRESULT r = CEdit::WindowProc(msg, wParam, lParam);
        SetCapture();
        dragging_ = true;
        return r;
      }
      break;
    case WM_MOUSEMOVE:
      if (dragging_ && ::GetFocus() == m_hWnd) {
        // Moving up is positive, and the division drops the rest: from y 100 to 65 is 35 pixels,
        // or 3 steps. With "1.00" and a step of 0.5 that shows 2.50, and returning to the start
        // brings back 1.00.
        const int steps = (press_.y - GET_Y_LPARAM(lParam)) / kPixelsPerStep;
        const float base = Clamp(Parse(pressText_, value_));
        const float v = Clamp(base + StepWithKeys() * float(steps));
        value_ = v;
        const std::string text = Format(v);
        // Mouse moves within the same step give the same text and must not notify the parent
        // again.
        if (text != WindowText()) {
          lastChange_ = 2;
          ::SetWindowText(m_hWnd, text.c_str());
          Notify();
        }
        return 0;
      }
      if (skin_ && !dragging_ && !hot_) {
        // Enter: hot without taking the capture; the leave check ends it.
        SetHot(true);
        SetTimer(kLeaveTimer, kLeaveCheckMs, nullptr);
        leaveTimer_ = true;
      }
      break;
    case WM_LBUTTONUP:
      lastChange_ = 0;
      if (dragging_) {
        // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED back into this procedure
        // before it returns.
        dragging_ = false;
        if (::GetCapture() == m_hWnd) ReleaseCapture();
      }
      break;
    case WM_CAPTURECHANGED:
      // lParam is the window gaining the capture. If that is the field itself, the drag goes on.
      if (HWND(lParam) != m_hWnd) {
        dragging_ = false;
        if (hot_ && !focused_) SetHot(false);
      }
      break;
    case WM_NCPAINT:
      if (skin_) {
        if (hot_ || focused_) {
          frameChanged_ = true;
          frameColour_ = kFrameFocused;
          break;  // the default frame
        }
        // Remembers that a default frame was drawn, so the parent is invalidated once after the
        // frame goes and not on every later frame paint.
        if (frameChanged_) {
          // The frame goes: the parent repaints what it covered.
          frameChanged_ = false;
          RECT around{};
          ::GetWindowRect(m_hWnd, &around);
          ::InflateRect(&around, 2, 2);
          HWND parent = ::GetParent(m_hWnd);
          ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&around), 2);
          if (parent) ::InvalidateRect(parent, &around, TRUE);
        }
        frameColour_ = kFrameUnfocused;
        return 0;
      }
      break;
    case WM_MOUSEWHEEL:
    case WM_QVGUI_MOUSEWHEEL: {
      // The standard message has the delta in the high word of wParam, the other one in its low 32
      // bits. Only the sign counts, so a delta of 240 is still one step.
      const int delta = msg == WM_MOUSEWHEEL ? GET_WHEEL_DELTA_WPARAM(wParam) : int(int32_t(wParam));
      if (delta != 0) {
        lastChange_ = 32;
        StepBy(delta > 0 ? StepWithKeys() : -StepWithKeys());
      }
      return msg == WM_QVGUI_MOUSEWHEEL ? 1 : 0;
    }
    case WM_TIMER:
      if (wParam == kLeaveTimer) {
        if (!dragging_ && !CursorInside()) {
          KillTimer(kLeaveTimer);
          leaveTimer_ = false;
          if (!focused_) SetHot(false);  // a focused field stays hot
        }
        return 0;
      }
      if (wParam == kNotifyTimer && timer_) {
        // Window timers repeat, so this one is stopped to fire once. The flag is cleared before
        // sending, since the parent's handler runs inside that call.
        KillTimer(kNotifyTimer);
        timer_ = false;
        SendNotification();
        return 0;
      }
      break;
    case WM_SETFOCUS: {
      const LRESULT r = CEdit::WindowProc(msg, wParam, lParam);
      focused_ = true;
      if (skin_) {
        frameColour_ = kFrameFocused;
        SetHot(true);
        Show(value_);
      }
      return r;
    }
    case WM_KILLFOCUS: {
      focused_ = false;
      if (skin_) {
        frameColour_ = kFrameUnfocused;
        SetHot(false);
      }
      // The value is settled before the base class handles the focus loss, so a parent told of it
      // from there reads the clamped number. Text that is no number keeps value_, and text within
      // the limits is not reformatted.
      const float typed = Parse(WindowText(), value_);
      const float clamped = Clamp(typed);
      value_ = clamped;
      if (clamped != typed) {
        Show(clamped);
        SetSel(-1, 0);
      }
      break;
    }
    default:
      break;
  }
  return CEdit::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
