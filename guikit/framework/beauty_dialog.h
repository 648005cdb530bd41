#pragma once
// The skinned dialog almost every dialog of the programs stands on: a
// framework dialog plus one flag word that switches on a custom background,
// a window shape, a caption band and sizing zones of its own for frameless
// windows, small caption buttons, key hooks, wheel forwarding and the
// composition of layer-drawing controls into one background layer.
//
// User-interface thread only.
#include <memory>
#include <string>
#include <vector>

#include "guikit/controls/unibutton_listener.h"
#include "guikit/framework/allocator.h"
#include "guikit/framework/control_identification.h"
#include "guikit/framework/designer.h"
#include "guikit/framework/dib.h"
#include "guikit/framework/layer.h"
#include "guikit/framework/memdc_drawer.h"
#include "guikit/framework/wheel_message.h"
#include "guikit/framework/nine_patch.h"
#include "guikit/framework/text_parsers.h"
#include "platform/ui/dlg/cdialog.h"

namespace rx {

class CQV_UniButton;
class CQVTexFontMapper;

// The flag word.
enum : UINT {
  QVBDLG_FLG_NONE = 0x0,
  QVBDLG_FLG_CUSTOMBKGND = 0x2,
  QVBDLG_FLG_HANDLE_KEYS = 0x8,
  QVBDLG_FLG_HANDLE_FOCUS = 0x10,
  QVBDLG_FLG_MOUSE_REFLECT = 0x20,
  QVBDLG_FLG_NO_NONCLIENT = 0x40,
  QVBDLG_FLG_CLOSE_BUTTON = 0x80,
  QVBDLG_FLG_MAXIMIZE_BUTTON = 0x100,
  QVBDLG_FLG_RESTORE_BUTTON = 0x200,
  QVBDLG_FLG_MINIMIZE_BUTTON = 0x400,
  QVBDLG_FLG_ALL_MENU_BUTTONS = 0x780,
  QVBDLG_FLG_NO_DRAGNDROP = 0x800,
  QVBDLG_FLG_SOLIDERASEBKGND = 0x1000,
  QVBDLG_FLG_GENERICDRAWING = 0x2000,
  QVBDLG_FLG_NO_DLGFRAME = 0x8000,
  QVBDLG_FLG_IMITATE_CAPTION = 0x10000,
  QVBDLG_FLG_CACHE_BACKGROUND = 0x20000,
  QVBDLG_FLG_DONOTSWALLOWKEYS = 0x80000,
  QVBDLG_FLG_BACKBUFFERERASEBKGND = 0x100000,
  QVBDLG_FLG_DRAGNDROP = 0x200000,
  QVBDLG_FLG_MEASUREPOPUPITEMS = 0x400000,
  QVBDLG_FLG_USE_CONTROL_BLITTING = 0x800000,
  // Every message is first offered to the designer's listeners.
  kQVBDLG_FLG_MESSAGES_TO_DESIGNER = 0x1000000,
  QVBDLG_DEFAULT_FLAGS = 0x0,
  QVBDLG_VELDEFAULT_FLAGS = 0x3A,
  QVBDLG_TUNODEFAULT_FLAGS = 0x2A,
};

// Which groups of a QVDialogInitData are applied.
enum : UINT {
  QVBDLG_OPT_NONE = 0x0,
  QVBDLG_OPT_MOVEWINDOW = 0x1,
  QVBDLG_OPT_PREINITGENERIC = 0x2,
  QVBDLG_OPT_INIT = 0x4,
  QVBDLG_OPT_BACKGROUNDDIB = 0x8,
  QVBDLG_OPT_CAPTIONFONT = 0x10,
  QVBDLG_OPT_CAPTIONBARHEIGHT = 0x20,
  QVBDLG_OPT_REGIONDIB = 0x40,
  QVBDLG_OPT_REGIONCORNERS = 0x80,
  QVBDLG_OPT_REGIONPOINTS = 0x100,
};

// Caption text modes.
enum : UINT {
  QVBDLG_CFM_NONE = 0x0,
  QVBDLG_CFM_USECONTROLTEXT = 0x0,
  QVBDLG_CFM_USEDIALOGTEXT = 0x1,
  QVBDLG_CFM_ERASECTRLBKGND = 0x2,
  QVBDLG_CFM_SETBACKGROUND = 0x4,
};

// Create options.
enum : UINT { CreateOptSubstituteFont = 0x1, CreateOptRelayout = 0x2 };

// Answered with the dialog's background brush (custom background only).
inline constexpr UINT WM_QVBDLG_GETBKBRUSH = 0xBC19;

// A child re-laid on resize. The first record of a dialog's list is the
// client area the others were laid out for. Bits: 1 moves horizontally,
// 2 vertically, 4 stretches the width, 8 the height.
struct QVAnchor {
  HWND window = nullptr;
  int left = 0, top = 0, right = 0, bottom = 0;
  UINT bits = 0;
};

struct QVCaptionFontData {
  UINT mode = QVBDLG_CFM_NONE;
  const char* fontDescriptionOverride = nullptr;
  std::string fontDescription;  // at most 259 characters are used
  COLORREF activeColor = 0;
  COLORREF inactiveColor = 0;
  COLORREF backgroundColor = 0;
  int controlId = 0;
  UINT textFormat = 0;
  int textX = 0, textY = 0;
  const CQV_DIB* backgroundDib = nullptr;  // not owned
  RECT backgroundRect{};
  QVGenericDrawInfo backgroundDrawInfo;
};

// How a layout or template file describes a dialog. Pictures are not owned.
struct QVDialogInitData {
  UINT options = QVBDLG_OPT_NONE;
  RECT placement{};  // only width and height count
  QVGenericDrawInfo genericDrawInfo;
  UINT beautyFlags = 0;
  COLORREF backgroundColor = 0;
  const CQV_DIB* backgroundDib = nullptr;
  RECT backgroundRect{};
  QVCaptionFontData captionFont;
  int captionBarHeight = 10;
  const CQV_DIB* regionDib = nullptr;
  QVGenericDrawInfo regionDrawInfo;
  int regionCorners[2] = {0, 0};
  std::vector<QVRegionPoint> regionPoints;
};

// The design-mode state a dialog carries for the layout designer.
class CQV_BeautyDialogDesignerMode {
 public:
  virtual ~CQV_BeautyDialogDesignerMode() = default;
  [[nodiscard]] bool IsDesignMode() const { return designMode_; }
  void SetDesignMode(bool on) { designMode_ = on; }

 private:
  bool designMode_ = false;
};

// Where a region point lies in a window rectangle.
POINT QVRegionPointPosition(const QVRegionPoint& point, const RECT& window);

class CQV_BeautyDialog : public CQVGUIAllocer<CDialog, 1>,
                         public CQV_UniButtonListener,
                         public CIQV_ControlIdentification,
                         public CQV_BeautyDialogDesigner,
                         public CQV_BeautyDialogDesignerMode,
                         public IQV_BeautyDialogMemDCDrawingHelper {
 public:
  static constexpr int kDefaultCaptionHeight = 19;
  static constexpr int kSizingBorder = 3;

  CQV_BeautyDialog();
  CQV_BeautyDialog(UINT templateId, CWnd* parent, UINT createOptions = 0);
  ~CQV_BeautyDialog() override;

  void Init(UINT templateId, CWnd* parent, UINT createOptions);
  BOOL Create(UINT templateId, CWnd* parent = nullptr) override;

  // Replaces the whole flag word, background, frame, client cut and caption
  // buttons. Always TRUE.
  BOOL SetBeautyFlags(UINT flags, COLORREF bkColor, const CQV_DIB* background, const RECT* backgroundRect);
  // Sets or clears bits without further effect; the previous state of them.
  UINT ChangeBeautyFlags(UINT bits, BOOL remove);
  [[nodiscard]] UINT GetBeautyFlags() const { return flags_; }
  BOOL ApplyDialogInitData(const QVDialogInitData* data);
  bool AddOwnedControl(CWnd* control);

  virtual BOOL CheckGraphics(BOOL ok, UINT flags, const char* text1, const char* text2);
  virtual bool IsSizable();
  virtual LRESULT OnKeyDownHook(UINT virtualKey);
  virtual LRESULT OnSpaceKey(int focusedCtrlId);
  [[nodiscard]] DWORD GetOriginalStyle(bool extended) const;

  // Background and shape.
  COLORREF SetBackgroundColor(COLORREF colour);
  [[nodiscard]] COLORREF GetBackgroundColor() const { return bkColor_; }
  void SetBackgroundDIB(const CQV_DIB* source, const RECT* section);
  void SetGenericDrawInfo(const QVGenericDrawInfo* info);
  bool SetRegionDIB(const CQV_DIB* source, const QVGenericDrawInfo* drawInfo);
  bool SetRegionCorners(const int corners[2]);
  bool SetRegionPoints(const std::vector<QVRegionPoint>* points);
  bool PaintBackground(HDC dc, const RECT* rect);
  std::vector<QVAnchor>& Anchors() { return anchors_; }

  // Caption.
  void SetCaptionBarHeight(int height);
  [[nodiscard]] int GetCaptionBarHeight() const { return captionHeight_; }
  void SetCaptionButtonOffset(const POINT* offset);
  void GetVisibleWindowRect(RECT* out) const;
  BOOL SetWindowPosVisible(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT swpFlags);
  BOOL GetCaptionButton(UINT flagBit, CWnd** button, int* ctrlId) const;
  BOOL SetCaptionFont(const QVCaptionFontData* data);
  void DrawCaptionText(HDC dc);
  [[nodiscard]] CQVTexFontMapper* CaptionRenderer() const { return captionRenderer_.get(); }
  // The layer controls are composed into (valid with control blitting).
  [[nodiscard]] const CQVDCLayer& BackgroundLayer() const { return layer_; }

  // Drawing helper.
  void UpdateControlInBackground(IMemoryDCDrawer* control) override;
  void RedrawBackground(IMemoryDCDrawer* control) override;
  bool IsControlBlitting() override { return (flags_ & QVBDLG_FLG_USE_CONTROL_BLITTING) != 0; }

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog() override;
  // The caption buttons' clicks.
  void OnButtonClicked(CQV_Sender* sender, UINT keys, POINT* point) override;

 private:
  void SetDefaults();
  void StripFrame();
  void ApplyClientRegion();
  void ApplyWindowRegion();
  [[nodiscard]] bool HasShape() const;
  void CreateCaptionButtons();
  void PositionCaptionButtons();
  void DeleteCaptionButtons();
  void FreeBrushesAndRegions();
  void DeleteOwnedControls();
  void OnCaptionButton(UINT id, CQV_UniButton* sender);
  LRESULT HitTest(LRESULT standard, POINT screen);
  void OnSizeMessage(UINT type, int cx, int cy);
  bool OnSizeLayout(UINT type, int cx, int cy);
  void ApplyAnchors(int cx, int cy);
  BOOL OnEraseBackground(HDC target);
  void BlitBackground(HDC dc, const RECT& rect, bool drawCaption);
  void RecreateLayer(int cx, int cy);
  void OnDestroyMessage();
  std::unique_ptr<CQV_UniButton> MakeCaptionButton(const RECT& rect);
  CQV_Sender* DialogSender() { return &dialogSender_; }

  UINT templateId_ = 0;
  UINT createOptions_ = 0;
  UINT flags_ = 0;
  bool stylesSaved_ = false;
  DWORD savedStyle_ = 0, savedExStyle_ = 0;
  std::vector<CWnd*> ownedControls_;
  std::vector<QVAnchor> anchors_;
  HBRUSH bkBrush_ = nullptr;
  COLORREF bkColor_ = 0xFFFFFFFF;
  CQV_DIB backgroundDib_;
  RECT backgroundRect_{};
  HRGN clientRegion_ = nullptr;
  RECT clientRegionRect_{};
  RECT nonClientMargins_{};
  HRGN windowRegion_ = nullptr;
  CQV_DIB regionDib_;
  QVGenericDrawInfo regionDrawInfo_;
  SIZE regionCorners_{};
  std::vector<QVRegionPoint> regionPoints_;
  int captionHeight_ = kDefaultCaptionHeight;
  int borderLeft_ = kSizingBorder, borderTop_ = kSizingBorder;
  int borderRight_ = kSizingBorder, borderBottom_ = kSizingBorder;
  std::unique_ptr<CQV_UniButton> closeButton_, maximizeButton_, restoreButton_, minimizeButton_;
  POINT captionButtonOffset_{};
  QVCaptionFontData captionFont_;
  std::string captionFontOverride_;
  std::unique_ptr<CQVTexFontMapper> captionRenderer_;
  QVGenericDrawInfo genericDrawInfo_;
  bool helpEnabled_ = true;
  CQVDCLayer layer_;
  CQVNinePatch painter_;
  bool hasPainter_ = false;
  std::unique_ptr<CQVDCLayer> cachedBackground_;
  CQV_Sender dialogSender_{this, nullptr};
};

}  // namespace rx
