#pragma once
// The older numeric edit field: a float value with optional limits (a
// limit of exactly 100000.0 is none), a step, a printf format and modifier
// keys. The user types, drags up or down over the field, turns the wheel
// or uses the cursor keys; the parent hears EN_CHANGE (with flag 0x40 50 ms
// after the last change, with 0x80 followed by EN_KILLFOCUS).
//
// User-interface thread only.
#include <string>

#include "platform/ui/ctl/afxctl.h"

namespace rx {

class PZEdit : public CEdit {
 public:
  enum : int {
    kEnterEscNotify = 0x20,
    kDelayed = 0x40,
    kKillFocusAfter = 0x80,
    kSkinLook = 0x100,
    kShiftKeepsStep = 0x200,
    kEnterPressed = 0x10000,
    kEscPressed = 0x20000,
  };
  static constexpr float kNoLimit = 100000.0f;
  static constexpr UINT_PTR kNotifyTimer = 1;
  static constexpr UINT kNotifyDelayMs = 50;
  static constexpr int kPixelsPerStep = 10;
  // Hover (skin look) ends when a check finds the cursor gone; the mouse is
  // not held meanwhile, so other windows keep their clicks.
  static constexpr UINT_PTR kLeaveTimer = 0x7A12;
  static constexpr UINT kLeaveCheckMs = 40;
  static constexpr COLORREF kFrameFocused = 0xFFFFFF;
  static constexpr COLORREF kFrameUnfocused = 0xC0C0C0;

  void Setup(float step, float maximum, float minimum, int flags);
  // Formats other than one %f, %e or %g conversion become "%.2f".
  void SetFormat(const char* format);
  void SetValue(float value, const char* text);
  [[nodiscard]] float GetValue() const { return value_; }
  [[nodiscard]] int Flags() const { return flags_; }
  [[nodiscard]] int LastChange() const { return lastChange_; }
  // Hot: hovered (skin look) or focused; the frame is drawn while it is.
  [[nodiscard]] bool IsHot() const { return hot_; }
  [[nodiscard]] COLORREF FrameColour() const { return frameColour_; }
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  [[nodiscard]] float StepWithKeys() const;
  [[nodiscard]] float Clamp(float v) const;
  [[nodiscard]] std::string Format(float v) const;
  [[nodiscard]] std::string WindowText() const;
  // Parses the text as a float; the fallback when it is not one.
  [[nodiscard]] static float Parse(const std::string& text, float fallback);
  void StepBy(float delta);
  void Show(float v);
  void Notify();
  void SendNotification();
  void SetHot(bool hot);
  [[nodiscard]] bool CursorInside() const;

  int flags_ = 0;
  bool dragging_ = false;
  bool skin_ = false;
  bool timer_ = false;
  bool focused_ = false;
  bool hot_ = false;
  bool leaveTimer_ = false;
  bool frameChanged_ = false;
  COLORREF frameColour_ = kFrameUnfocused;
  float step_ = 1.0f, maximum_ = 0, minimum_ = 0;
  int ctrlFactor_ = 10, shiftDivisor_ = 10;
  int lastChange_ = 0;
  float value_ = 0;
  std::string format_ = "%.2f";
  POINT press_{};
  std::string pressText_;
};

}  // namespace rx
