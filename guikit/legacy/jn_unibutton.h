#pragma once
// The older multi-picture button of the rack modules and several settings
// dialogs: up to seven images (normal, disabled, down, two spares, hover,
// alternate down), a text with margins, toggle and auto-repeat. The parent
// hears WM_COMMAND codes JNBN_PUSHED, JNBN_RELEASED, BN_CLICKED,
// BN_DOUBLECLICKED and 2 (right click).
//
// Hovering never takes the mouse capture: the button checks every 40 ms
// whether the cursor has left it, so clicks on other windows stay theirs.
// The capture is held only while a button is pressed.
//
// User-interface thread only.
#include <string>

#include "guikit/legacy/old_fader.h"
#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/gdi/cdc.h"
#include "guikit/dib/dib.h"

namespace rx {

class JN_UniButton : public CStatic {
 public:
  enum : int {
    kToggle = 0x1,
    kWindowText = 0x2,
    kShadow = 0x4,
    kSizeToImage = 0x8,
    kTransparent = 0x800,
    kAnchorBottom = 0x1000,
    kAnchorRight = 0x2000,
    kAutoRepeat = 0x4000,
    kDirect = 0x8000,
    kPassive = 0x10000,
    kFocusMarks = 0x20000,
    kDownTextColour = 0x40000,
    kFastRepeat = 0x400000,
    kTextRect = 0x800000,
    kTextShift = 0x1000000,
  };
  static constexpr UINT kFirstRepeatMs = 160;
  static constexpr UINT kFastRepeatMs = 30;
  static constexpr UINT_PTR kLeaveTimer = 0x7A11;
  static constexpr UINT kLeaveCheckMs = 40;

  JN_UniButton();
  ~JN_UniButton() override;
  // Returns FALSE when the normal image cannot be loaded.
  BOOL SetupFromResources(int id, UINT normal, UINT down, const char* text, int flags, UINT spare1, UINT spare2,
                          UINT disabled, UINT alternateDown, const RECT* margins);
  void SetupFromDIBs(int id, const CDIB* normal, const CDIB* down, const char* text, int flags, const CDIB* spare1,
                     const CDIB* spare2, const CDIB* disabled, int left, int top, int right, int bottom,
                     const RECT* margins);
  void SetHoverImage(const CDIB* source, int left, int top, int right, int bottom);
  void SetCheck(int state);
  [[nodiscard]] int GetCheck() const;
  void SetAlternateDown(BOOL on);
  void SetText(const char* text);
  COLORREF SetTextColor(COLORREF colour);
  int SetFontHeight(int height);
  [[nodiscard]] bool IsDown() const { return down_; }
  [[nodiscard]] bool IsHovering() const { return hovering_; }
  [[nodiscard]] UINT RepeatInterval() const { return interval_; }
  [[nodiscard]] const std::string& Text() const { return text_; }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void TakeFlags(int flags, const RECT* margins);
  void CreateButtonFont();
  [[nodiscard]] bool Inside(POINT p) const;
  [[nodiscard]] bool CursorOverButton() const;
  void Command(UINT code, bool post = false);
  void StopRepeat();
  void StopHover();
  static void DrawFocusMarks(HDC dc, const RECT& r);
  void Paint(HDC dc);

  bool down_ = false;
  RECT margins_{};
  bool enabled_ = true;
  bool alternateDown_ = false;
  bool tracking_ = false, trackingRight_ = false;
  bool hasText_ = false;
  bool toggleState_ = false;
  bool focusShown_ = false;
  bool noDownImage_ = true;
  bool hovering_ = false;
  bool hasHover_ = false;
  bool idleSuppressed_ = false;
  int flags_ = 0;
  UINT interval_ = kFirstRepeatMs;
  RECT drawRect_{};
  // Transparent mode: the parent's pixels under the drawing rectangle,
  // taken at the first paint (owned).
  HBITMAP captured_ = nullptr;
  SIZE capturedSize_{};
  CDIB normal_, disabled_, down_image_, spare1_, spare2_, hover_, alternate_;
  std::string text_;
  int id_ = 0;
  int fontHeight_ = 14;
  CFont font_;
  COLORREF textColour_ = 0, downTextColour_ = 0;
  bool leaveTimer_ = false;
};

}  // namespace rx
