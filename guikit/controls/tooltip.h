#pragma once
// The toolkit's own tooltip: a top-most popup showing a text with a small
// markup (inline style switches, static pictures, text and picture links)
// in header, body and footer bands, in a rectangular, rounded or balloon
// window. Styles come from sections of the tooltip style file
// "Default/surface.ini" of the skin folder. The owner registers tools (id,
// rectangle in its client area, text) and shows one at the pointer; a check
// timer hides the tip again when the pointer leaves the tool.
//
// A click on a link posts WM_QVTT_LINKACTION to the parent: wParam the
// link's action flag, lParam for a flag of 4 or more the action text's
// number, else a copy of the action text that the receiver owns and frees
// with QVToolTipFreeLinkText (0 when the link has no action text).
//
// User-interface thread only; the shared link pictures, default font and
// window class are toolkit-wide and unguarded.
#include <memory>
#include <string>
#include <vector>

#include "guikit/controls/tooltip_layout.h"
#include "guikit/framework/allocator.h"
#include "guikit/framework/dib.h"
#include "platform/ui/gdi/cdc.h"
#include "platform/ui/win/cwnd.h"

namespace rx {

inline constexpr UINT WM_QVTT_LINKACTION = 0x9025;
inline constexpr UINT kQVTTCheckTimer = 739314;
inline constexpr UINT kQVTTSecondTimer = 739315;
inline constexpr UINT kQVTTDefaultCheckMs = 600;
inline constexpr COLORREF kQVTTLinkPlain = RGB(40, 40, 200);
inline constexpr COLORREF kQVTTLinkPressed = RGB(50, 50, 50);
inline constexpr COLORREF kQVTTLinkHover = RGB(100, 100, 100);

// Frees the action text a WM_QVTT_LINKACTION carried (null is fine).
void QVToolTipFreeLinkText(LPARAM lParam);
// The tooltip style file: "Default/surface.ini" in the skin folder.
[[nodiscard]] std::string QVToolTipStylePath();

struct QVToolTipLink {
  RECT rect{-1, -1, -1, -1};
  BYTE picture = 0;
  std::unique_ptr<CQV_DIB> hover, pressed, plain;
  std::string text;
  COLORREF plainColour = kQVTTLinkPlain, hoverColour = kQVTTLinkHover, pressedColour = kQVTTLinkPressed;
  int stretch[2] = {-1, -1};
  UINT actionFlag = 0;
  std::string action;
  int font = 0;
  int state = 1;  // 1 plain, 2 hover, 3 pressed
};

struct QVToolTipStatic {
  std::unique_ptr<CQV_DIB> picture;
  int band = 8;
  POINT start{-1, -1};
  int alignment = 4;
  int hstretch[2] = {-1, -1};
  int vstretch[2] = {-1, -1};
};

struct QVToolTipTool {
  RECT rect{};
  int id = -1;
  std::string text;
  QVToolTipLayout layout;
  std::vector<QVToolTipLink> links;
  QVToolTipStyle style;
  std::vector<QVToolTipStatic> statics;
  [[nodiscard]] bool HasRect() const { return rect.left || rect.top || rect.right || rect.bottom; }
};

class CQV_ToolTip : public CQVGUIAllocer<CWnd, 37> {
 public:
  CQV_ToolTip();
  ~CQV_ToolTip() override;

  virtual BOOL Create(CWnd* parent, UINT classStyle, const char* styleSection);
  // FALSE for an id without a tool or when CanShow refuses.
  virtual BOOL Show(int toolId, const POINT* pos, UINT showFlags);
  virtual BOOL ShowText(const char* text, const POINT* pos, UINT showFlags);
  // 1 when the key was read; the colour is stored only when valid.
  virtual int ReadColor(const char* file, const char* section, const char* key, COLORREF* out, int ignored);
  // (0, 0, 1, 1) and 0 for a missing key.
  virtual int ReadRect(const char* section, const char* key, RECT* out, int ignored, BOOL applySectionOffset);
  virtual void OnLinkImagePath(char* path, int size, const char* drive, const char* dir, const char* name,
                               const char* ext, int state);
  virtual void QueryTool(int, int, int, int, int, int) {}
  virtual int QueryTool(int, int) { return 0; }
  virtual BOOL CanShow(int) { return TRUE; }
  virtual void GetBandColors(COLORREF*, COLORREF*) {}
  virtual UINT MapMessage(UINT message) { return message; }

  // The id plus 1, 0 on failure.
  int AddTool(const char* text, const RECT* rect);
  BOOL SetToolText(const char* text, int id, const RECT* rect);
  void SetShowDelay(UINT ms) { checkMs_ = ms; }
  void Hide();
  void HideNow() { Hide(); }
  BOOL ApplyStyle(const char* section, int toolId, const char* file);
  BOOL AddTextLink(const char* section, const char* defaultText, int toolId, const char* file);
  BOOL AddPictureLink(const char* section, const char* defaultText, int toolId, const char* file);
  BOOL AddStaticPicture(const char* section, int toolId);
  [[nodiscard]] QVToolTipTool* ToolFromPoint(const POINT* p);
  [[nodiscard]] QVToolTipTool* Tool(int id);
  void SetLock(BOOL lock) { lock_ = lock ? 1 : 0; }

  [[nodiscard]] UINT Flags() const { return flags_; }
  [[nodiscard]] int CurrentTool() const { return current_; }
  [[nodiscard]] const QVToolTipPlacement& LastPlacement() const { return placement_; }
  [[nodiscard]] static int LiveCount();

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  class Sink;
  [[nodiscard]] QVToolTipTool* ToolOrCurrent(int id);
  void SetText(QVToolTipTool* tool, const char* text);
  void LayOut();
  [[nodiscard]] QVToolTipMeasure Measurer(HDC dc, const QVToolTipTool& tool) const;
  void PaintBackground(HDC dc, const RECT& client);
  void PaintText(HDC dc);
  void OnTimer();
  void OnMouseMove(POINT p);
  void OnButtonDown(POINT p);
  void OnButtonUp(POINT p);
  void Redraw(bool erase);
  bool ReadLinkCommon(const char* section, const char* defaultText, const char* file, QVToolTipLink* link);
  int FontFor(const char* section, const char* file);
  [[nodiscard]] HFONT Font(int index) const;

  UINT flags_ = 0;
  CWnd* parent_ = nullptr;
  HWND underPointer_ = nullptr;
  std::vector<std::unique_ptr<QVToolTipTool>> tools_;
  int current_ = -1;
  UINT checkMs_ = kQVTTDefaultCheckMs;
  BYTE lock_ = 0;
  struct FontEntry {
    std::string name;
    std::unique_ptr<CFont> font;  // null for entry 0: the shared default
  };
  std::vector<FontEntry> fonts_;
  QVToolTipTool template_;
  POINT origin_{};
  BYTE leftButton_ = 0;
  QVToolTipPlacement placement_;
};

}  // namespace rx
