#pragma once
// The older skinned text of the rack modules: a text with a number
// formatter, a shadow, several backgrounds and a multi-line layout, drawn
// double-buffered. Set up on a dialog item or created from the skin.
//
// User-interface thread only.
#include <string>

#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/gdi/cdc.h"
#include "guikit/dib/dib.h"

namespace rx {

class JN_Static : public CStatic {
 public:
  enum : int {
    kWindowText = 0x1,
    kShadow = 0x2,
    kTransparent = 0x4,
    kBlack = 0x8,
    kGrey = 0x10,
    kNotify = 0x20,
    kOwnCursor = 0x40,
    kMultiLine = 0x80,
    kNormalWeight = 0x100,
  };
  static constexpr size_t kTextSize = 256;

  JN_Static();
  ~JN_Static() override;
  void Setup(int id, const char* text, int fontHeight, COLORREF colour, int flags, const CDIB* image, int left,
             int top, int right, int bottom);
  // Cut to 255 characters; null for an empty text.
  void SetText(const char* text);
  // The text cut to size - 1 characters, terminated; its length. 0 for a
  // null buffer or a size below 1.
  int GetText(char* buffer, int size) const;
  // "%.0f" .. "%.4f" by the decimals ("%.1f" for other counts); a small
  // negative value that would show as "-0" shows as 0.
  void SetNumber(float value, unsigned decimals);
  [[nodiscard]] const std::string& Text() const { return text_; }
  // Called while the left button is held over the control.
  void (*dragCallback)(int x, int y, JN_Static* control) = nullptr;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc);

  int flags_ = 0;
  std::string text_;
  COLORREF colour_ = 0;
  CDIB image_;
  bool hasImage_ = false;
  int id_ = -1;
  int fontHeight_ = 0;
  CFont font_;
  bool tracking_ = false;
  HDC memoryDC_ = nullptr;
  HBITMAP memoryBitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  HBITMAP captured_ = nullptr;
};

// The text with its last characters replaced by "..." while it is at least
// `width` pixels wide in dc and longer than 3 characters.
std::string ShortenToWidth(HDC dc, std::string text, int width);

}  // namespace rx
