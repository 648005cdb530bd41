#pragma once
// The skinned label and picture control: a text in a normal or active look
// (and an optional disabled colour) over a picture, a colour, black, nothing
// or a snapshot of what lies behind it; shortened with "...", scrolled when
// too wide, word-wrapped or path-shortened; with an icon, an animated icon,
// and drawing hooks for listeners. A caption static mirrors its skinned
// dialog's title and activation.
//
// User-interface thread only.
#include <memory>
#include <string>

#include "guikit/controls/icon_animation.h"
#include "guikit/controls/base_ctrl.h"
#include "guikit/framework/designer_listener.h"
#include "guikit/framework/dib.h"
#include "guikit/framework/layer.h"
#include "guikit/framework/listener.h"
#include "platform/ui/gdi/cdc.h"

namespace rx {

// Apply mask of QVStaticInitData.
enum : UINT {
  QVS_OPT_SUBCLASS = 0x1,
  QVS_OPT_CREATE = 0x2,
  QVS_OPT_STYLEEX = 0x4,
  QVS_OPT_MOVEWINDOW = 0x8,
  QVS_OPT_PREGENERIC = 0x10,
  QVS_OPT_PREGENERICSTRUCT = 0x20,
  QVS_OPT_INIT = 0x40,
  QVS_OPT_BKGCOLOR = 0x80,
  QVS_OPT_SETFONT = 0x100,
  QVS_OPT_SETTEXTOFFSET = 0x200,
  QVS_OPT_DISABLEDCOLOR = 0x400,
  QVS_OPT_ACTIVECOLOR = 0x800,
  QVS_OPT_SETACTIVE = 0x1000,
  QVS_OPT_MINTEXTEXT = 0x2000,
  QVS_OPT_MAXTEXTEXT = 0x4000,
  QVS_OPT_CENTERTOMINEXT = 0x8000,
  QVS_OPT_SETICONDIB = 0x10000,
  QVS_OPT_SETICONOFFSET = 0x20000,
  QVS_OPT_SETDRAWTEXTFLAGS = 0x40000,
  QVS_OPT_SETICONINDEX = 0x80000,
  QVS_OPT_SETICONANIMATION = 0x100000,
  QVS_OPT_STARTICONANIMATION = 0x200000,
};

// Static flags.
enum : UINT {
  QVS_GETTEXT = 0x1,
  QVS_3DTEXT = 0x2,
  QVS_SCAN_BACKGRND = 0x4,
  QVS_BLACK_BACKGRND = 0x8,
  QVS_USER_BACKGRND = 0x10,
  QVS_TRUNCATE_STRING = 0x20,
  QVS_SCROLL_STRING = 0x40,
  QVS_TEXTALIGN_LEFT = 0x80,
  QVS_TEXTALIGN_CENTER = 0x100,
  QVS_TEXTALIGN_RIGHT = 0x200,
  QVS_DRAW_PATH_TEXT = 0x400,
  QVS_MULTILINE = 0x800,
  QVS_BITMAP_SIZE = 0x1000,
  QVS_NO_BACKGRND = 0x2000,
  QVS_GENERIC_GRAPHICS = 0x4000,
  QVS_UPDATE_WINDOW = 0x8000,
  QVS_BITMAP_SIZE_CENTERED = 0x10000,
  QVS_NO_PREFIX = 0x20000,
  QVS_CAPTIONSTATIC = 0x40000,
  QVS_DONT_SET_HWND_TEXT = 0x80000,
  QVS_TRANSPARENT_BACKGRND = 0x100000,
  QVS_SET_HWND_TEXT = 0x2000000,
};
enum : int { QVS_GENERIC_NONE = 0, QVS_GENERIC_HORIZONTAL = 1, QVS_GENERIC_VERTICAL = 2 };

// Wait before a too-wide text starts to scroll, and the scroll step.
inline constexpr int kQVStaticScrollPauseMs = 2000;
inline constexpr UINT kQVStaticScrollPeriodMs = 30;

struct QVStaticInitData {
  UINT options = 0;
  DWORD style = 0;
  RECT rect{};
  DWORD exStyle = 0;
  UINT flags = 0;
  std::string text;  // at most 2047 characters are used
  int fontHeight = 14;
  COLORREF colour = 0;
  const CQV_DIB* picture = nullptr;
  RECT section{};
  RECT genericBorders{10, 0, 10, 0};
  int genericMode = 0;  // 0 keeps the static's mode
  COLORREF backgroundColour = 0xC8D0D4;
  LOGFONT font;
  RECT textOffset{};
  SIZE minTextExtent{};
  SIZE maxTextExtent{};
  COLORREF disabledColour = 0xFFFFFFFF;
  COLORREF activeColour = 0;
  QVIconInitData icon;
  int drawTextFormat = -1;
};

// What a dialog may hook into a static's painting.
class CQV_StaticListener : public CQV_Listener {
 public:
  virtual void OnStaticPaint(CQV_Sender*, CDC*) {}
  // TRUE: the listener drew the text and the static draws nothing. `where`
  // is a POINT* for a text output, else the DT_* format.
  virtual BOOL OnStaticDrawText(CQV_Sender*, CDC*, const char* /*text*/, RECT*, void* /*where*/,
                                BOOL /*textOut*/) {
    return FALSE;
  }
  virtual void OnStaticLButtonDown(CQV_Sender*, UINT /*flags*/, POINT*) {}
  virtual void OnStaticLButtonUp(CQV_Sender*, UINT /*flags*/, POINT*) {}
};

class CQV_StaticListenerAccu : public CQV_ListenerAccu {
 public:
  void StaticPaint(CQV_Sender* s, CDC* dc);
  [[nodiscard]] BOOL StaticDrawText(CQV_Sender* s, CDC* dc, const char* text, RECT* rect, void* where,
                                    BOOL textOut);
  void StaticLButtonDown(CQV_Sender* s, UINT flags, POINT* point);
  void StaticLButtonUp(CQV_Sender* s, UINT flags, POINT* point);
};

class CQV_Static : public CBaseCtrl,
                   public CQV_StaticListenerAccu,
                   public CQV_BeautyDialogDesignerListener,
                   public CQVAnimatedIconControl {
 public:
  CQV_Static();
  ~CQV_Static() override;

  // FALSE for a null parent or record, an item that cannot be subclassed, or
  // a failed creation.
  BOOL Setup(CWnd* parent, UINT id, const QVStaticInitData* init);
  void Init(UINT id, const char* text, int fontHeight, COLORREF colour, UINT flags, const CQV_DIB* picture,
            const RECT* section);

  void SetText(const char* text);
  int GetText(char* buffer, int size) const;
  [[nodiscard]] const std::string& Text() const { return text_; }
  // Mask 1 normal, 2 active, 4 disabled; the previous value of the colour
  // handled last (active, normal, disabled), -1 for an empty mask.
  COLORREF SetColor(COLORREF colour, UINT mask);
  [[nodiscard]] COLORREF GetColor(UINT mask) const;
  void SetBackgroundColor(COLORREF colour);
  void SetFonts(const LOGFONT* font, UINT mask);
  int GetFontInfo(LOGFONT* out, int which) const;
  void SetActive(BOOL active);
  [[nodiscard]] bool IsActive() const { return active_; }
  void SetDisabledLook(BOOL disabled);
  RECT SetTextOffset(const RECT* offset);
  SIZE SetMinTextExtent(SIZE extent);
  SIZE SetMaxTextExtent(SIZE extent);
  int SetDrawTextFormat(int format, BOOL redraw);
  void SetGenericBorders(int left, int top, int right, int bottom, int mode);
  // The picture's section must lie inside it; FALSE restores the old one.
  BOOL SetPicture(const CQV_DIB* picture, const RECT* section);
  [[nodiscard]] SIZE MeasureContent();
  void FitToText(BOOL keepCentre);
  void Refresh();

  [[nodiscard]] bool IsScrolling() const { return scrollTimerId_ != 0; }
  [[nodiscard]] int ScrollOffset() const { return scrollOffset_; }
  [[nodiscard]] COLORREF CurrentColour() const { return *currentColour_; }
  [[nodiscard]] bool PictureValid() const { return pictureValid_; }
  // The picture as drawn (cut or built to the window); null when none is valid.
  [[nodiscard]] const CQV_DIB* Picture() const { return pictureValid_ ? picture_.get() : nullptr; }

  void OnDialogTextChanged(CQV_Sender*, CWnd* dialog) override;
  void OnDialogActivate(CQV_Sender*, CWnd* dialog, UINT state, CWnd* other, BOOL minimised) override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint();
  void DrawTextInto(HDC dc);
  // Offers an output to the listeners first; true when one drew it.
  bool OfferText(HDC dc, const std::string& text, RECT* rect, void* where, BOOL textOut);
  void OnScrollTick();
  void MakeFonts();
  bool BuildGeneric(const CQV_DIB& source, const RECT& section, int width, int height);
  void Repaint(bool erase);

  UINT flags_ = 0;
  UINT look_ = 0;
  bool pictureValid_ = false;
  UINT scrollTimerId_ = 0;
  int scrollElapsed_ = 0;
  int scrollWidth_ = 0;
  int scrollOffset_ = 0;
  DWORD scrollLastTime_ = 0;
  UINT id_ = UINT(-1);
  RECT drawRect_{};
  RECT textOffset_{};
  std::string text_;
  CFont* currentFont_;
  CFont fonts_[2];
  int fontHeight_ = 14;
  int drawTextFormat_ = -1;
  std::unique_ptr<CQVDCLayer> snapshot_;  // what lies behind, in client coordinates
  COLORREF* currentColour_;
  COLORREF normalColour_ = 0;
  COLORREF activeColour_ = 0;
  COLORREF disabledColour_ = 0xFFFFFFFF;
  COLORREF backgroundColour_ = 0xC8D0D4;
  bool active_ = false;
  std::unique_ptr<CQV_DIB> picture_;
  RECT section_{};
  SIZE minTextExtent_{};
  SIZE maxTextExtent_{};
  int genericMode_ = QVS_GENERIC_HORIZONTAL;
  RECT genericBorders_{10, 0, 10, 0};
  CWnd* captionDialog_ = nullptr;
};

}  // namespace rx
